// The effect numbers of the MOD layout, named once for the player, the song
// generator and the tests. A note's effect is a number 0x0..0xF and a
// parameter xy; effect 0xE is a family whose member is x, with parameter y.
// Constant data only; any thread.
#ifndef QB_AUDIO_MODEFFECTNUMBERS_H
#define QB_AUDIO_MODEFFECTNUMBERS_H

#include <cstdint>

constexpr int EFFECT_ARPEGGIO = 0x0;
constexpr int EFFECT_SLIDE_UP = 0x1;
constexpr int EFFECT_SLIDE_DOWN = 0x2;
constexpr int EFFECT_TONE_PORTAMENTO = 0x3;
constexpr int EFFECT_VIBRATO = 0x4;
constexpr int EFFECT_TONE_PORTAMENTO_VOLUME_SLIDE = 0x5;
constexpr int EFFECT_VIBRATO_VOLUME_SLIDE = 0x6;
constexpr int EFFECT_TREMOLO = 0x7;  // not played
constexpr int EFFECT_UNUSED = 0x8;   // no meaning in the layout; not played
constexpr int EFFECT_SAMPLE_OFFSET = 0x9;
constexpr int EFFECT_VOLUME_SLIDE = 0xA;
constexpr int EFFECT_POSITION_JUMP = 0xB;
constexpr int EFFECT_SET_VOLUME = 0xC;
constexpr int EFFECT_PATTERN_BREAK = 0xD;
constexpr int EFFECT_EXTENDED = 0xE;
constexpr int EFFECT_SPEED_OR_TEMPO = 0xF;

// The members of EFFECT_EXTENDED: the high nibble of its parameter.
constexpr int EXTENDED_FILTER = 0x0;  // a hardware filter switch: nothing to do
constexpr int EXTENDED_FINE_SLIDE_UP = 0x1;
constexpr int EXTENDED_FINE_SLIDE_DOWN = 0x2;
constexpr int EXTENDED_GLISSANDO = 0x3;         // not played
constexpr int EXTENDED_VIBRATO_WAVEFORM = 0x4;  // not played
constexpr int EXTENDED_SET_FINETUNE = 0x5;      // not played
constexpr int EXTENDED_PATTERN_LOOP = 0x6;
constexpr int EXTENDED_TREMOLO_WAVEFORM = 0x7;  // not played
constexpr int EXTENDED_UNUSED = 0x8;            // not played
constexpr int EXTENDED_RETRIGGER = 0x9;
constexpr int EXTENDED_FINE_VOLUME_UP = 0xA;
constexpr int EXTENDED_FINE_VOLUME_DOWN = 0xB;
constexpr int EXTENDED_NOTE_CUT = 0xC;
constexpr int EXTENDED_NOTE_DELAY = 0xD;
constexpr int EXTENDED_PATTERN_DELAY = 0xE;
constexpr int EXTENDED_INVERT_LOOP = 0xF;  // not played

// The parameter of EFFECT_EXTENDED for a member x (0..15) with its own y (0..15).
constexpr std::uint8_t extendedParam(int x, int y)
{
    return static_cast<std::uint8_t>(x << 4 | y);
}

#endif
