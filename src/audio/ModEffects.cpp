// The effects of the module player: what each effect of a note does on the
// first tick of its row and on the later ticks. Audio thread, inside the
// mixer's callback with the mixer's mutex held. Effects change the track and
// song state only; the track mixing alone writes the output.
#include "audio/ModPlayer.h"
#include "audio/ModTables.h"

namespace {

constexpr int MIN_PERIOD = 113;
constexpr int MAX_PERIOD = 856;

int slideUp(int period, int amount)
{
    const int p = period - amount;
    return p < MIN_PERIOD ? MIN_PERIOD : p;
}

int slideDown(int period, int amount)
{
    const int p = period + amount;
    return p > MAX_PERIOD ? MAX_PERIOD : p;
}

}  // namespace

// One small function per effect; handleEffect picks the one for the note.
class ModEffects {
public:
    static void arpeggio(ModPlayer& player, Track& tk, int xy, int x, int y)
    {
        if (xy == 0)
            return;
        int index = tk.periodIndex;
        switch (player._currentTick & 3) {
        case 1:
            index += x;
            break;
        case 2:
            index += y;
            break;
        default:
            player.setRate(tk, tk.period);
            return;
        }
        // Past the end of a finetune row the next row is read, as the format's
        // players do; past the whole table the last period stands.
        if (index >= PERIOD_TABLE_SIZE)
            index = PERIOD_TABLE_SIZE - 1;
        player.setRate(tk, periodTable[index]);
    }

    static void slidePeriod(ModPlayer& player, Track& tk, int period)
    {
        tk.period = static_cast<std::uint16_t>(period);
        player.setRate(tk, tk.period);
    }

    static void positionJump(ModPlayer& player, int xy)
    {
        // A position at or past the song length ends the song: the end test
        // after the tick sees it (the song never loops).
        player._currentPatternOrder = static_cast<std::uint8_t>(xy);
        player._currentPatternPos = 0;
    }

    static void setVolume(Track& tk, int xy)
    {
        tk.volume = static_cast<std::uint8_t>(xy <= 64 ? xy : 64);
    }

    static void patternBreak(ModPlayer& player, int x, int y)
    {
        // Two decimal digits; a row past the pattern's last is its last.
        const int row = x * 10 + y;
        player._currentPatternPos = static_cast<std::uint8_t>(row < ROWS_PER_PATTERN ? row : ROWS_PER_PATTERN - 1);
        ++player._currentPatternOrder;
        if (player.m_debug_level > 0)
            player.trace("_currentPatternPos = %d _currentPatternOrder = %d",
                         MyString(int(player._currentPatternPos)), MyString(int(player._currentPatternOrder)));
    }

    static void speedOrTempo(ModPlayer& player, int xy)
    {
        if (xy <= 31)
            player._songSpeed = static_cast<std::uint8_t>(xy);
        else
            player._songTempo = static_cast<std::uint8_t>(xy);
    }

    static void patternLoop(ModPlayer& player, int y)
    {
        if (y == 0) {
            // The row counter already names the row after this one: the loop
            // starts there.
            player._patternLoopPos = player._currentPatternPos | (player._currentPatternOrder << 8);
            if (player.m_debug_level > 0)
                player.trace("_patternLoopPos=%d/%d", MyString(int(player._currentPatternPos)),
                             MyString(int(player._currentPatternOrder)));
            return;
        }
        bool jump = true;
        if (player._patternLoopCount == -1) {
            player._patternLoopCount = y;
        } else if (--player._patternLoopCount == 0) {
            player._patternLoopCount = -1;
            jump = false;
        }
        if (jump) {
            player._currentPatternPos = static_cast<std::uint8_t>(player._patternLoopPos & 0xFF);
            player._currentPatternOrder = static_cast<std::uint8_t>((player._patternLoopPos >> 8) & 0xFF);
        }
        if (player.m_debug_level > 0)
            player.trace("_patternLoopCount=%d", MyString(player._patternLoopCount));
    }

    // Restarts every y ticks of the row: ticks y, 2y, ... (never for y = 0).
    static void retrigger(ModPlayer& player, Track& tk, bool laterTick, int y)
    {
        if (!laterTick) {
            tk.retriggerCount = y;
            return;
        }
        if (y == 0 || --tk.retriggerCount > 0)
            return;
        tk.position = 0;
        tk.retriggerCount = y;
        if (player.m_debug_level > 0)
            player.trace("retrigger sample=%d _songSpeed=%d", MyString(y), MyString(int(player._songSpeed)));
    }

    static void noteCut(Track& tk, bool laterTick, int y)
    {
        if (!laterTick) {
            tk.cutCount = y;
        } else if (--tk.cutCount == 0) {
            tk.volume = 0;
        }
    }

    static void noteDelay(Track& tk, bool laterTick, int y)
    {
        if (!laterTick)
            tk.delayCount = y;
        else if (tk.delayCount != 0)
            --tk.delayCount;
    }

    static void patternDelay(ModPlayer& player, int y)
    {
        player._patternDelay = y;
        if (player.m_debug_level > 0)
            player.trace("_currentTick=%d delay pattern=%d", MyString(int(player._currentTick)), MyString(y));
    }

    static void extended(ModPlayer& player, int t, Track& tk, bool laterTick, int x, int y)
    {
        switch (x) {
        case 0x0:  // filter: nothing to do
            break;
        case 0x1:
            if (!laterTick)
                slidePeriod(player, tk, slideUp(tk.period, y));
            break;
        case 0x2:
            if (!laterTick)
                slidePeriod(player, tk, slideDown(tk.period, y));
            break;
        case 0x6:
            if (!laterTick)
                patternLoop(player, y);
            break;
        case 0x9:
            retrigger(player, tk, laterTick, y);
            break;
        case 0xA:
            if (!laterTick)
                player.applyVolumeSlide(t, y);
            break;
        case 0xB:
            if (!laterTick)
                player.applyVolumeSlide(t, -y);
            break;
        case 0xC:
            noteCut(tk, laterTick, y);
            break;
        case 0xD:
            noteDelay(tk, laterTick, y);
            break;
        case 0xE:
            if (!laterTick)
                patternDelay(player, y);
            break;
        default:  // 3, 4, 5, 7, 8, F
            player.warning("Unhandled extended effect 0x%X params=0x%X", MyString(x), MyString(y));
            break;
        }
    }
};

void ModPlayer::handleEffect(int t, bool laterTick)
{
    enter("handleEffect", __FILE__, __LINE__);
    Track& tk = _tracks[t];
    const int effectNum = tk.effect >> 8;
    const int xy = tk.effect & 0xFF;
    const int x = xy >> 4;
    const int y = xy & 0x0F;
    if (m_debug_level > 0)
        trace("(%d) effectNum=0x%X effectXY=0x%X", MyString(t), MyString(effectNum), MyString(xy));
    switch (effectNum) {
    case 0x0:
        if (laterTick)
            ModEffects::arpeggio(*this, tk, xy, x, y);
        break;
    case 0x1:
        if (laterTick)
            ModEffects::slidePeriod(*this, tk, slideUp(tk.period, xy));
        break;
    case 0x2:
        if (laterTick)
            ModEffects::slidePeriod(*this, tk, slideDown(tk.period, xy));
        break;
    case 0x3:
        if (!laterTick && xy != 0)
            tk.portamentoSpeed = xy;
        else if (laterTick)
            applyPortamento(t);
        break;
    case 0x4:
        if (!laterTick) {
            if (x != 0)
                tk.vibratoSpeed = x;
            if (y != 0)
                tk.vibratoDepth = y;
        } else {
            applyVibrato(t);
        }
        break;
    case 0x5:
        if (laterTick) {
            applyPortamento(t);
            applyVolumeSlide(t, x - y);
        }
        break;
    case 0x6:
        if (laterTick) {
            applyVibrato(t);
            applyVolumeSlide(t, x - y);
        }
        break;
    case 0x9:
        if (!laterTick)
            tk.position = static_cast<std::uint32_t>(xy) << 20;  // xy * 256 bytes
        break;
    case 0xA:
        if (laterTick)
            applyVolumeSlide(t, x - y);
        break;
    case 0xB:
        if (!laterTick)
            ModEffects::positionJump(*this, xy);
        break;
    case 0xC:
        if (!laterTick)
            ModEffects::setVolume(tk, xy);
        break;
    case 0xD:
        if (!laterTick)
            ModEffects::patternBreak(*this, x, y);
        break;
    case 0xE:
        ModEffects::extended(*this, t, tk, laterTick, x, y);
        break;
    case 0xF:
        if (!laterTick)
            ModEffects::speedOrTempo(*this, xy);
        break;
    default:  // 7 (tremolo) and 8
        warning("Unhandled effect 0x%X params=0x%X", MyString(effectNum), MyString(xy));
        break;
    }
    leave(__FILE__, __LINE__);
}

void ModPlayer::applyVolumeSlide(int t, int delta)
{
    if (m_debug_level > 0)
        trace("ModPlayer::applyVolumeSlide(%d, %d)", MyString(t), MyString(delta));
    const int volume = _tracks[t].volume + delta;
    _tracks[t].volume = static_cast<std::uint8_t>(volume < 0 ? 0 : (volume > 64 ? 64 : volume));
}

void ModPlayer::applyVibrato(int t)
{
    if (m_debug_level > 0)
        trace("ModPlayer::applyVibrato(%d)", MyString(t));
    Track& tk = _tracks[t];
    // Positions 0..63 only: the position restarts at 0 rather than wrapping.
    const int delta = (tk.vibratoDepth * vibratoTable[tk.vibratoPos]) / 128;
    const int p = tk.period + delta;
    if (p != 0)
        setRate(tk, p);
    tk.vibratoPos += tk.vibratoSpeed;
    if (tk.vibratoPos > 63)
        tk.vibratoPos = 0;
}

void ModPlayer::applyPortamento(int t)
{
    if (m_debug_level > 0)
        trace("ModPlayer::applyPortamento(%d)", MyString(t));
    Track& tk = _tracks[t];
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
