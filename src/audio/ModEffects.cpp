// The effects of the module player: what each effect of a note does on the
// first tick of its row and on the later ticks, one switch per phase and one
// small function per effect, given the song state and the track it works on.
// Audio thread, inside the mixer's callback with the mixer's mutex held.
// Effects change the track and song state only; the track mixing alone writes
// the output. Their trace lines and warnings are the player's: they carry its
// name and debug level and come from its handleEffect entry.
#include "audio/FixedPoint.h"
#include "audio/ModEffectNumbers.h"
#include "audio/ModPlayer.h"
#include "audio/ModTables.h"

namespace {

constexpr int MIN_PERIOD = 113;
constexpr int MAX_PERIOD = 856;

int paramX(int xy)
{
    return xy >> 4;
}

int paramY(int xy)
{
    return xy & 0x0F;
}

void setRate(Track& tk, int period)
{
    // A period of 0 (or below, from a vibrato on a track without a note)
    // gives no rate.
    if (period > 0)
        tk.rate = ModPlayer::CLOCK / period;
}

void setPeriod(Track& tk, int period)
{
    tk.period = static_cast<std::uint16_t>(period);
    setRate(tk, tk.period);
}

void slideUp(Track& tk, int amount)
{
    const int p = tk.period - amount;
    setPeriod(tk, p < MIN_PERIOD ? MIN_PERIOD : p);
}

void slideDown(Track& tk, int amount)
{
    const int p = tk.period + amount;
    setPeriod(tk, p > MAX_PERIOD ? MAX_PERIOD : p);
}

void arpeggio(const SongState& song, Track& tk, int xy)
{
    if (xy == 0)
        return;
    int index = tk.periodIndex;
    switch (song.currentTick & 3) {
    case 1: index += paramX(xy); break;
    case 2: index += paramY(xy); break;
    default: setRate(tk, tk.period); return;
    }
    // Past the end of a finetune row the next row is read, as the format's
    // players do; past the whole table the last period stands.
    if (index >= PERIOD_TABLE_SIZE)
        index = PERIOD_TABLE_SIZE - 1;
    setRate(tk, periodTable[index]);
}

// The trace lines keep the names these steps had as the player's own methods.
void applyVolumeSlide(const Abortable& player, Track& tk, int t, int delta)
{
    if (player.debug_level() > 0)
        player.trace("ModPlayer::applyVolumeSlide(%d, %d)", MyString(t), MyString(delta));
    const int volume = tk.volume + delta;
    tk.volume = static_cast<std::uint8_t>(volume < 0 ? 0 : (volume > 64 ? 64 : volume));
}

void applyVibrato(const Abortable& player, Track& tk, int t)
{
    if (player.debug_level() > 0)
        player.trace("ModPlayer::applyVibrato(%d)", MyString(t));
    // Positions 0..63 only: the position restarts at 0 rather than wrapping.
    const int delta = (tk.vibratoDepth * vibratoTable[tk.vibratoPos]) / 128;
    const int p = tk.period + delta;
    if (p != 0)
        setRate(tk, p);
    tk.vibratoPos += tk.vibratoSpeed;
    if (tk.vibratoPos > 63)
        tk.vibratoPos = 0;
}

void applyPortamento(const Abortable& player, Track& tk, int t)
{
    if (player.debug_level() > 0)
        player.trace("ModPlayer::applyPortamento(%d)", MyString(t));
    const int period = tk.period;
    if (period < tk.portamentoTarget) {
        const int up = period + tk.portamentoSpeed;
        tk.period = static_cast<std::uint16_t>(up < tk.portamentoTarget ? up : tk.portamentoTarget);
    } else if (period > tk.portamentoTarget) {
        const int down = period - tk.portamentoSpeed;
        tk.period = static_cast<std::uint16_t>(down > tk.portamentoTarget ? down : tk.portamentoTarget);
    }
    if (tk.period != 0)
        setRate(tk, tk.period);
}

// x up, y down.
void volumeSlide(const Abortable& player, Track& tk, int t, int xy)
{
    applyVolumeSlide(player, tk, t, paramX(xy) - paramY(xy));
}

void portamentoAndVolumeSlide(const Abortable& player, Track& tk, int t, int xy)
{
    applyPortamento(player, tk, t);
    volumeSlide(player, tk, t, xy);
}

void vibratoAndVolumeSlide(const Abortable& player, Track& tk, int t, int xy)
{
    applyVibrato(player, tk, t);
    volumeSlide(player, tk, t, xy);
}

// A parameter of 0 keeps the speed of the earlier rows.
void setPortamentoSpeed(Track& tk, int xy)
{
    if (xy != 0)
        tk.portamentoSpeed = xy;
}

// A nibble of 0 keeps the speed or depth before it.
void setVibrato(Track& tk, int xy)
{
    if (paramX(xy) != 0)
        tk.vibratoSpeed = paramX(xy);
    if (paramY(xy) != 0)
        tk.vibratoDepth = paramY(xy);
}

// In steps of 256 bytes.
void sampleOffset(Track& tk, int xy)
{
    tk.position = toFixed(static_cast<std::uint32_t>(xy) * 256u);
}

void positionJump(SongState& song, int xy)
{
    // A position at or past the song length ends the song: the end test
    // after the tick sees it (the song never loops).
    song.currentPatternOrder = static_cast<std::uint8_t>(xy);
    song.currentPatternPos = 0;
}

void setVolume(Track& tk, int xy)
{
    tk.volume = static_cast<std::uint8_t>(xy <= 64 ? xy : 64);
}

void patternBreak(const Abortable& player, SongState& song, int xy)
{
    // Two decimal digits; a row past the pattern's last is its last.
    const int row = paramX(xy) * 10 + paramY(xy);
    song.currentPatternPos = static_cast<std::uint8_t>(row < ROWS_PER_PATTERN ? row : ROWS_PER_PATTERN - 1);
    ++song.currentPatternOrder;
    if (player.debug_level() > 0)
        player.trace("_currentPatternPos = %d _currentPatternOrder = %d", MyString(int(song.currentPatternPos)),
                     MyString(int(song.currentPatternOrder)));
}

void speedOrTempo(SongState& song, int xy)
{
    if (xy <= 31)
        song.songSpeed = static_cast<std::uint8_t>(xy);
    else
        song.songTempo = static_cast<std::uint8_t>(xy);
}

void patternLoop(const Abortable& player, SongState& song, int y)
{
    if (y == 0) {
        // The row counter already names the row after this one: the loop
        // starts there.
        song.patternLoopPos = song.currentPatternPos | (song.currentPatternOrder << 8);
        if (player.debug_level() > 0)
            player.trace("_patternLoopPos=%d/%d", MyString(int(song.currentPatternPos)),
                         MyString(int(song.currentPatternOrder)));
        return;
    }
    bool jump = true;
    if (song.patternLoopCount == -1) {
        song.patternLoopCount = y;
    } else if (--song.patternLoopCount == 0) {
        song.patternLoopCount = -1;
        jump = false;
    }
    if (jump) {
        song.currentPatternPos = static_cast<std::uint8_t>(song.patternLoopPos & 0xFF);
        song.currentPatternOrder = static_cast<std::uint8_t>((song.patternLoopPos >> 8) & 0xFF);
    }
    if (player.debug_level() > 0)
        player.trace("_patternLoopCount=%d", MyString(song.patternLoopCount));
}

void startRetrigger(Track& tk, int y)
{
    tk.retriggerCount = y;
}

// Restarts every y ticks of the row: ticks y, 2y, ... (never for y = 0).
void retrigger(const Abortable& player, const SongState& song, Track& tk, int y)
{
    if (y == 0 || --tk.retriggerCount > 0)
        return;
    tk.position = 0;
    tk.retriggerCount = y;
    if (player.debug_level() > 0)
        player.trace("retrigger sample=%d _songSpeed=%d", MyString(y), MyString(int(song.songSpeed)));
}

void startNoteCut(Track& tk, int y)
{
    tk.cutCount = y;
}

// For y = 0 the count passes 0 going down: the note is never cut.
void noteCut(Track& tk)
{
    if (--tk.cutCount == 0)
        tk.volume = 0;
}

void startNoteDelay(Track& tk, int y)
{
    tk.delayCount = y;
}

void noteDelay(Track& tk)
{
    if (tk.delayCount != 0)
        --tk.delayCount;
}

void patternDelay(const Abortable& player, SongState& song, int y)
{
    song.patternDelay = y;
    if (player.debug_level() > 0)
        player.trace("_currentTick=%d delay pattern=%d", MyString(int(song.currentTick)), MyString(y));
}

// Unhandled effects warn on every tick of their row, the first included.
void unhandled(const Abortable& player, const Track& tk)
{
    player.warning("Unhandled effect 0x%X params=0x%X", MyString(tk.effect >> 8), MyString(tk.effect & 0xFF));
}

void unhandledExtended(const Abortable& player, const Track& tk)
{
    const int xy = tk.effect & 0xFF;
    player.warning("Unhandled extended effect 0x%X params=0x%X", MyString(paramX(xy)), MyString(paramY(xy)));
}

// clang-format off
void extendedFirstTick(const Abortable& player, SongState& song, Track& tk, int t)
{
    const int xy = tk.effect & 0xFF;
    const int y = paramY(xy);
    switch (paramX(xy)) {
    case EXTENDED_FINE_SLIDE_UP: slideUp(tk, y); return;
    case EXTENDED_FINE_SLIDE_DOWN: slideDown(tk, y); return;
    case EXTENDED_PATTERN_LOOP: patternLoop(player, song, y); return;
    case EXTENDED_RETRIGGER: startRetrigger(tk, y); return;
    case EXTENDED_FINE_VOLUME_UP: applyVolumeSlide(player, tk, t, y); return;
    case EXTENDED_FINE_VOLUME_DOWN: applyVolumeSlide(player, tk, t, -y); return;
    case EXTENDED_NOTE_CUT: startNoteCut(tk, y); return;
    case EXTENDED_NOTE_DELAY: startNoteDelay(tk, y); return;
    case EXTENDED_PATTERN_DELAY: patternDelay(player, song, y); return;
    case EXTENDED_GLISSANDO:
    case EXTENDED_VIBRATO_WAVEFORM:
    case EXTENDED_SET_FINETUNE:
    case EXTENDED_TREMOLO_WAVEFORM:
    case EXTENDED_UNUSED:
    case EXTENDED_INVERT_LOOP: unhandledExtended(player, tk); return;
    default: return;  // the filter
    }
}

void extendedLaterTicks(const Abortable& player, const SongState& song, Track& tk)
{
    const int xy = tk.effect & 0xFF;
    const int y = paramY(xy);
    switch (paramX(xy)) {
    case EXTENDED_RETRIGGER: retrigger(player, song, tk, y); return;
    case EXTENDED_NOTE_CUT: noteCut(tk); return;
    case EXTENDED_NOTE_DELAY: noteDelay(tk); return;
    case EXTENDED_GLISSANDO:
    case EXTENDED_VIBRATO_WAVEFORM:
    case EXTENDED_SET_FINETUNE:
    case EXTENDED_TREMOLO_WAVEFORM:
    case EXTENDED_UNUSED:
    case EXTENDED_INVERT_LOOP: unhandledExtended(player, tk); return;
    default: return;  // the others work on the first tick only
    }
}

void firstTick(const Abortable& player, SongState& song, Track& tk, int t)
{
    const int xy = tk.effect & 0xFF;
    switch (tk.effect >> 8) {
    case EFFECT_TONE_PORTAMENTO: setPortamentoSpeed(tk, xy); return;
    case EFFECT_VIBRATO: setVibrato(tk, xy); return;
    case EFFECT_TREMOLO:
    case EFFECT_UNUSED: unhandled(player, tk); return;
    case EFFECT_SAMPLE_OFFSET: sampleOffset(tk, xy); return;
    case EFFECT_POSITION_JUMP: positionJump(song, xy); return;
    case EFFECT_SET_VOLUME: setVolume(tk, xy); return;
    case EFFECT_PATTERN_BREAK: patternBreak(player, song, xy); return;
    case EFFECT_EXTENDED: extendedFirstTick(player, song, tk, t); return;
    case EFFECT_SPEED_OR_TEMPO: speedOrTempo(song, xy); return;
    default: return;  // the slides and the arpeggio work on the later ticks only
    }
}

void laterTicks(const Abortable& player, SongState& song, Track& tk, int t)
{
    const int xy = tk.effect & 0xFF;
    switch (tk.effect >> 8) {
    case EFFECT_ARPEGGIO: arpeggio(song, tk, xy); return;
    case EFFECT_SLIDE_UP: slideUp(tk, xy); return;
    case EFFECT_SLIDE_DOWN: slideDown(tk, xy); return;
    case EFFECT_TONE_PORTAMENTO: applyPortamento(player, tk, t); return;
    case EFFECT_VIBRATO: applyVibrato(player, tk, t); return;
    case EFFECT_TONE_PORTAMENTO_VOLUME_SLIDE: portamentoAndVolumeSlide(player, tk, t, xy); return;
    case EFFECT_VIBRATO_VOLUME_SLIDE: vibratoAndVolumeSlide(player, tk, t, xy); return;
    case EFFECT_TREMOLO:
    case EFFECT_UNUSED: unhandled(player, tk); return;
    case EFFECT_VOLUME_SLIDE: volumeSlide(player, tk, t, xy); return;
    case EFFECT_EXTENDED: extendedLaterTicks(player, song, tk); return;
    default: return;  // the others work on the first tick only
    }
}
// clang-format on

}  // namespace

void ModPlayer::handleEffect(int t, bool laterTick)
{
    enter("handleEffect", __FILE__, __LINE__);
    Track& tk = _tracks[t];
    if (m_debug_level > 0)
        trace("(%d) effectNum=0x%X effectXY=0x%X", MyString(t), MyString(tk.effect >> 8), MyString(tk.effect & 0xFF));
    if (laterTick)
        laterTicks(*this, _song, tk, t);
    else
        firstTick(*this, _song, tk, t);
    leave(__FILE__, __LINE__);
}
