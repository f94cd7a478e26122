// The effects of the module player: what each effect of a note does on the
// first tick of its row and on the later ticks, one switch per phase and one
// small function per effect, given what it works on (EffectContext).
// Audio thread, inside the mixer's callback with the mixer's mutex held.
// Effects change the track and song state only; the track mixing alone writes
// the output. Their trace lines and warnings are the player's: they carry its
// name and debug level and come from its handleEffect entry.
#include "audio/FixedPoint.h"
#include "audio/ModEffectNumbers.h"
#include "audio/ModPlayer.h"
#include "audio/ModTables.h"
#include "sys/core/TracedCall.h"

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

// What an effect works on: the player, whose name, debug level and traced
// entry its trace lines and warnings carry, the song state, the track and
// the track's index (for the trace lines).
struct EffectContext {
    const Abortable& player;
    SongState& song;
    Track& tk;
    int t;

    int xy() const { return tk.effect & 0xFF; }
    bool tracing() const { return player.debug_level() > 0; }
};

void arpeggio(const EffectContext& c)
{
    const int xy = c.xy();
    if (xy == 0)
        return;
    int index = c.tk.periodIndex;
    switch (c.song.currentTick & 3) {
    case 1: index += paramX(xy); break;
    case 2: index += paramY(xy); break;
    default: setRate(c.tk, c.tk.period); return;
    }
    // Past the end of a finetune row the next row is read, as the format's
    // players do; past the whole table the last period stands.
    if (index >= PERIOD_TABLE_SIZE)
        index = PERIOD_TABLE_SIZE - 1;
    setRate(c.tk, periodTable[index]);
}

// The trace lines keep the names these steps had as the player's own methods.
void applyVolumeSlide(const EffectContext& c, int delta)
{
    if (c.tracing())
        c.player.trace("ModPlayer::applyVolumeSlide(%d, %d)", MyString(c.t), MyString(delta));
    const int volume = c.tk.volume + delta;
    c.tk.volume = static_cast<std::uint8_t>(volume < 0 ? 0 : (volume > 64 ? 64 : volume));
}

void applyVibrato(const EffectContext& c)
{
    if (c.tracing())
        c.player.trace("ModPlayer::applyVibrato(%d)", MyString(c.t));
    Track& tk = c.tk;
    // Positions 0..63 only: the position restarts at 0 rather than wrapping.
    const int delta = (tk.vibratoDepth * vibratoTable[tk.vibratoPos]) / 128;
    const int p = tk.period + delta;
    if (p != 0)
        setRate(tk, p);
    tk.vibratoPos += tk.vibratoSpeed;
    if (tk.vibratoPos > 63)
        tk.vibratoPos = 0;
}

void applyPortamento(const EffectContext& c)
{
    if (c.tracing())
        c.player.trace("ModPlayer::applyPortamento(%d)", MyString(c.t));
    Track& tk = c.tk;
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
void volumeSlide(const EffectContext& c)
{
    applyVolumeSlide(c, paramX(c.xy()) - paramY(c.xy()));
}

void portamentoAndVolumeSlide(const EffectContext& c)
{
    applyPortamento(c);
    volumeSlide(c);
}

void vibratoAndVolumeSlide(const EffectContext& c)
{
    applyVibrato(c);
    volumeSlide(c);
}

// A parameter of 0 keeps the speed of the earlier rows.
void setPortamentoSpeed(const EffectContext& c)
{
    if (c.xy() != 0)
        c.tk.portamentoSpeed = c.xy();
}

// A nibble of 0 keeps the speed or depth before it.
void setVibrato(const EffectContext& c)
{
    if (paramX(c.xy()) != 0)
        c.tk.vibratoSpeed = paramX(c.xy());
    if (paramY(c.xy()) != 0)
        c.tk.vibratoDepth = paramY(c.xy());
}

// In steps of 256 bytes.
void sampleOffset(const EffectContext& c)
{
    c.tk.position = toFixed(static_cast<std::uint32_t>(c.xy()) * 256u);
}

void positionJump(const EffectContext& c)
{
    // A position at or past the song length ends the song: the end test
    // after the tick sees it (the song never loops).
    c.song.currentPatternOrder = static_cast<std::uint8_t>(c.xy());
    c.song.currentPatternPos = 0;
}

void setVolume(const EffectContext& c)
{
    c.tk.volume = static_cast<std::uint8_t>(c.xy() <= 64 ? c.xy() : 64);
}

void patternBreak(const EffectContext& c)
{
    SongState& song = c.song;
    // Two decimal digits; a row past the pattern's last is its last.
    const int row = paramX(c.xy()) * 10 + paramY(c.xy());
    song.currentPatternPos = static_cast<std::uint8_t>(row < ROWS_PER_PATTERN ? row : ROWS_PER_PATTERN - 1);
    ++song.currentPatternOrder;
    if (c.tracing())
        c.player.trace("_currentPatternPos = %d _currentPatternOrder = %d", MyString(int(song.currentPatternPos)),
                       MyString(int(song.currentPatternOrder)));
}

void speedOrTempo(const EffectContext& c)
{
    if (c.xy() <= 31)
        c.song.songSpeed = static_cast<std::uint8_t>(c.xy());
    else
        c.song.songTempo = static_cast<std::uint8_t>(c.xy());
}

void patternLoop(const EffectContext& c, int y)
{
    SongState& song = c.song;
    if (y == 0) {
        // The row counter already names the row after this one: the loop
        // starts there.
        song.patternLoopPos = song.currentPatternPos | (song.currentPatternOrder << 8);
        if (c.tracing())
            c.player.trace("_patternLoopPos=%d/%d", MyString(int(song.currentPatternPos)),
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
    if (c.tracing())
        c.player.trace("_patternLoopCount=%d", MyString(song.patternLoopCount));
}

void startRetrigger(const EffectContext& c, int y)
{
    c.tk.retriggerCount = y;
}

// Restarts every y ticks of the row: ticks y, 2y, ... (never for y = 0).
void retrigger(const EffectContext& c, int y)
{
    Track& tk = c.tk;
    if (y == 0 || --tk.retriggerCount > 0)
        return;
    tk.position = 0;
    tk.retriggerCount = y;
    if (c.tracing())
        c.player.trace("retrigger sample=%d _songSpeed=%d", MyString(y), MyString(int(c.song.songSpeed)));
}

void startNoteCut(const EffectContext& c, int y)
{
    c.tk.cutCount = y;
}

// For y = 0 the count passes 0 going down: the note is never cut.
void noteCut(const EffectContext& c)
{
    if (--c.tk.cutCount == 0)
        c.tk.volume = 0;
}

void startNoteDelay(const EffectContext& c, int y)
{
    c.tk.delayCount = y;
}

void noteDelay(const EffectContext& c)
{
    if (c.tk.delayCount != 0)
        --c.tk.delayCount;
}

void patternDelay(const EffectContext& c, int y)
{
    c.song.patternDelay = y;
    if (c.tracing())
        c.player.trace("_currentTick=%d delay pattern=%d", MyString(int(c.song.currentTick)), MyString(y));
}

// The effects and extended effects this player does not play. They warn on
// every tick of their row, the first included, and change nothing.
bool unhandled(int effectNum, int x)
{
    switch (effectNum) {
    case EFFECT_TREMOLO:
    case EFFECT_UNUSED: return true;
    case EFFECT_EXTENDED:
        switch (x) {
        case EXTENDED_GLISSANDO:
        case EXTENDED_VIBRATO_WAVEFORM:
        case EXTENDED_SET_FINETUNE:
        case EXTENDED_TREMOLO_WAVEFORM:
        case EXTENDED_UNUSED:
        case EXTENDED_INVERT_LOOP: return true;
        default: return false;
        }
    default: return false;
    }
}

void warnUnhandled(const EffectContext& c)
{
    const int effectNum = c.tk.effect >> 8;
    if (effectNum == EFFECT_EXTENDED)
        c.player.warning("Unhandled extended effect 0x%X params=0x%X", MyString(paramX(c.xy())),
                         MyString(paramY(c.xy())));
    else
        c.player.warning("Unhandled effect 0x%X params=0x%X", MyString(effectNum), MyString(c.xy()));
}

// clang-format off
void extendedFirstTick(const EffectContext& c)
{
    const int y = paramY(c.xy());
    switch (paramX(c.xy())) {
    case EXTENDED_FINE_SLIDE_UP: slideUp(c.tk, y); return;
    case EXTENDED_FINE_SLIDE_DOWN: slideDown(c.tk, y); return;
    case EXTENDED_PATTERN_LOOP: patternLoop(c, y); return;
    case EXTENDED_RETRIGGER: startRetrigger(c, y); return;
    case EXTENDED_FINE_VOLUME_UP: applyVolumeSlide(c, y); return;
    case EXTENDED_FINE_VOLUME_DOWN: applyVolumeSlide(c, -y); return;
    case EXTENDED_NOTE_CUT: startNoteCut(c, y); return;
    case EXTENDED_NOTE_DELAY: startNoteDelay(c, y); return;
    case EXTENDED_PATTERN_DELAY: patternDelay(c, y); return;
    default: return;  // the filter
    }
}

void extendedLaterTicks(const EffectContext& c)
{
    const int y = paramY(c.xy());
    switch (paramX(c.xy())) {
    case EXTENDED_RETRIGGER: retrigger(c, y); return;
    case EXTENDED_NOTE_CUT: noteCut(c); return;
    case EXTENDED_NOTE_DELAY: noteDelay(c); return;
    default: return;  // the others work on the first tick only
    }
}

void firstTick(const EffectContext& c)
{
    switch (c.tk.effect >> 8) {
    case EFFECT_TONE_PORTAMENTO: setPortamentoSpeed(c); return;
    case EFFECT_VIBRATO: setVibrato(c); return;
    case EFFECT_SAMPLE_OFFSET: sampleOffset(c); return;
    case EFFECT_POSITION_JUMP: positionJump(c); return;
    case EFFECT_SET_VOLUME: setVolume(c); return;
    case EFFECT_PATTERN_BREAK: patternBreak(c); return;
    case EFFECT_EXTENDED: extendedFirstTick(c); return;
    case EFFECT_SPEED_OR_TEMPO: speedOrTempo(c); return;
    default: return;  // the slides and the arpeggio work on the later ticks only
    }
}

void laterTicks(const EffectContext& c)
{
    switch (c.tk.effect >> 8) {
    case EFFECT_ARPEGGIO: arpeggio(c); return;
    case EFFECT_SLIDE_UP: slideUp(c.tk, c.xy()); return;
    case EFFECT_SLIDE_DOWN: slideDown(c.tk, c.xy()); return;
    case EFFECT_TONE_PORTAMENTO: applyPortamento(c); return;
    case EFFECT_VIBRATO: applyVibrato(c); return;
    case EFFECT_TONE_PORTAMENTO_VOLUME_SLIDE: portamentoAndVolumeSlide(c); return;
    case EFFECT_VIBRATO_VOLUME_SLIDE: vibratoAndVolumeSlide(c); return;
    case EFFECT_VOLUME_SLIDE: volumeSlide(c); return;
    case EFFECT_EXTENDED: extendedLaterTicks(c); return;
    default: return;  // the others work on the first tick only
    }
}
// clang-format on

}  // namespace

void ModPlayer::handleEffect(int t, bool laterTick)
{
    const TracedCall traced(*this, "handleEffect", __FILE__, __LINE__);
    Track& tk = _tracks[t];
    if (m_debug_level > 0)
        trace("(%d) effectNum=0x%X effectXY=0x%X", MyString(t), MyString(tk.effect >> 8), MyString(tk.effect & 0xFF));
    // Most notes have none: an arpeggio without offsets does nothing on any
    // tick.
    if (tk.effect == 0)
        return;
    const EffectContext c{*this, _song, tk, t};
    if (unhandled(tk.effect >> 8, paramX(c.xy())))
        warnUnhandled(c);
    else if (laterTick)
        laterTicks(c);
    else
        firstTick(c);
}
