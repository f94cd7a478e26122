// The intro music "vorkel": A minor, 125 beats per minute at speed 6 (a row is
// a sixteenth note, a pattern four bars), about 80 seconds, ending by itself.
//
// Tracks: 0 drums (kick, snare, hats, toms, crash; in the first pattern the
// bell's echo), 1 bass (in the first pattern a low pad), 2 melody (bell, then
// lead), 3 harmony (pad chords as arpeggios, bell stabs, pad swells).
//
// Form, one pattern of four bars unless said otherwise:
//   0 intro 1     Am F C G    pad fifths swelling, bell figure with an echo
//   1 intro 2     Am F C G    hats, then kick and bass join; pad chords; riser
//   2 theme       Am F C G    lead melody, full groove
//   3 theme'      Am F G E    answer, half cadence
//   4 variation   F G Em Am   higher melody, bell stabs, gliding bass
//   5 variation'  Dm Em F E   sequence, bass dives into the break
//   6 break       (Am F) x2, G E   bell over pads, looped; then the build-up
//   7 theme       Am F C G    reprise with ornaments
//   8 theme'      Am F G E
//   9 ending      F G Am      ritardando (speed and tempo), last chord fades,
//                              a pattern break ends the song
#include "SongScore.h"

#include <cstdlib>
#include <cstring>

#include "SongInstruments.h"
#include "audio/ModEffectNumbers.h"
#include "audio/ModTables.h"
#include "sys/core/Assertion.h"

namespace {

enum Channel { CH_DRUMS = 0, CH_BASS = 1, CH_MELODY = 2, CH_HARMONY = 3 };

// A note name such as "A-2" or "C#3" as an index 0..35 into a period row.
int noteIndex(const char* name)
{
    static const char* const names = "C-C#D-D#E-F-F#G-G#A-A#B-";
    QB_ASSERT(name != nullptr && std::strlen(name) == 3);
    const char* found = nullptr;
    for (const char* p = names; *p != '\0'; p += 2) {
        if (p[0] == name[0] && p[1] == name[1])
            found = p;
    }
    QB_ASSERT(found != nullptr);
    const int octave = name[2] - '1';
    QB_ASSERT(octave >= 0 && octave <= 2);
    return octave * 12 + static_cast<int>(found - names) / 2;
}

std::uint16_t notePeriod(const char* name)
{
    // Row 0 of the period table (finetune 0): the file carries these periods;
    // the player takes the sample's finetune row from them.
    return periodTable[noteIndex(name)];
}

// Writes notes and effects into one pattern and refuses to put two effects
// into one cell, so that a clash in the composition cannot go unnoticed.
class PatternWriter {
public:
    explicit PatternWriter(SongPattern& pattern) : _pattern(pattern) {}

    ModNote& cell(int row, int channel)
    {
        QB_ASSERT(row >= 0 && row < ROWS_PER_PATTERN);
        QB_ASSERT(channel >= 0 && channel < NUM_TRACKS);
        return _pattern.cells[row][channel];
    }

    void note(int row, int channel, const char* name, std::uint8_t sample)
    {
        ModNote& c = cell(row, channel);
        QB_ASSERT(c.period == 0 && c.sample == 0);
        c.period = notePeriod(name);
        c.sample = sample;
    }

    void effect(int row, int channel, std::uint8_t effect, std::uint8_t param)
    {
        ModNote& c = cell(row, channel);
        QB_ASSERT(c.effect == 0 && c.param == 0);
        c.effect = effect;
        c.param = param;
    }

    // For the places where an ornament takes the place of a line's own effect.
    void replaceEffect(int row, int channel, std::uint8_t effect, std::uint8_t param)
    {
        ModNote& c = cell(row, channel);
        c.effect = effect;
        c.param = param;
    }

private:
    SongPattern& _pattern;
};

// The chords of the song. The bass plays root, octave and fifth; the pad
// and the bell play them as arpeggios from a low note (x and y semitones
// above it), voiced so that the hand hardly moves from chord to chord.
struct Chord {
    const char* root;
    const char* octave;
    const char* fifth;
    const char* arpeggioBase;  // on the pad (an octave below the lead's C-2)
    const char* stabBase;      // on the bell, the same pitch
    std::uint8_t arpeggio;
};
const Chord AM = {"A-2", "A-3", "E-3", "A-2", "A-1", 0x37};  // A C E
const Chord F = {"F-2", "F-3", "C-3", "A-2", "A-1", 0x38};   // A C F
const Chord C = {"C-2", "C-3", "G-2", "G-2", "G-1", 0x59};   // G C E
const Chord G = {"G-2", "G-3", "D-3", "G-2", "G-1", 0x47};   // G B D
const Chord E = {"E-2", "E-3", "B-2", "G#2", "G#1", 0x38};   // G# B E
const Chord DM = {"D-2", "D-3", "A-2", "A-2", "A-1", 0x58};  // A D F
const Chord EM = {"E-2", "E-3", "B-2", "G-2", "G-1", 0x49};  // G B E

// How a line is played. Vibrato starts on the third row of a note that lasts
// at least vibratoFrom rows; a note followed by a rest fades on its last row
// and the rest sets the volume to 0, because looping samples never end.
struct Articulation {
    std::uint8_t sample;
    std::uint8_t vibrato;  // 4xy parameter; 0: none
    int vibratoFrom;       // shortest note that gets vibrato
    std::uint8_t portamentoSpeed;
    bool silenceRests;
};

const Articulation LEAD = {INSTR_LEAD, 0x62, 6, 0x0C, true};
const Articulation BASS = {INSTR_BASS, 0, 0, 0x20, true};
const Articulation BELL = {INSTR_BELL, 0, 0, 0, false};

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    QB_ASSERT(c >= 'A' && c <= 'F');
    return c - 'A' + 10;
}

// A line of notes from a text, starting at a row, returning the row after it.
// Tokens, separated by spaces:
//   6       the note for 6 rows
//   ^A-2:6      glide to the note (tone portamento, no new attack)
//   6/EC3   the note with its own effect on its first row (3 hex digits)
//   r:2         a rest
//   ~:4         the note before goes on (across a pattern boundary too)
//   R:2 O:2 V:2 the chord's root, octave and fifth (with a chord given)
int line(PatternWriter& w, int channel, int row, const Articulation& art, const char* text,
         const Chord* chord = nullptr)
{
    const char* p = text;
    bool sounding = false;
    bool vibratoRunning = false;
    while (*p != '\0') {
        while (*p == ' ')
            ++p;
        if (*p == '\0')
            break;
        const char* start = p;
        while (*p != '\0' && *p != ' ')
            ++p;
        const std::size_t size = static_cast<std::size_t>(p - start);
        char token[16] = {};
        QB_ASSERT(size < sizeof token);
        std::memcpy(token, start, size);

        char* colon = std::strchr(token, ':');
        QB_ASSERT(colon != nullptr);
        *colon = '\0';
        char* slash = std::strchr(colon + 1, '/');
        if (slash != nullptr)
            *slash = '\0';
        const int length = std::atoi(colon + 1);
        QB_ASSERT(length > 0);

        // Is the token after this one a rest? Then this note fades out.
        const char* next = p;
        while (*next == ' ')
            ++next;
        const bool restFollows = next[0] == 'r' && next[1] == ':';

        const bool glide = token[0] == '^';
        const char* name = glide ? token + 1 : token;
        if (std::strlen(name) == 1 && std::strchr("ROV", name[0]) != nullptr) {
            QB_ASSERT(chord != nullptr);
            name = name[0] == 'R' ? chord->root : name[0] == 'O' ? chord->octave : chord->fifth;
        }
        if (std::strcmp(name, "r") == 0) {
            if (art.silenceRests && sounding)
                w.effect(row, channel, EFFECT_SET_VOLUME, 0);
            sounding = false;
            vibratoRunning = false;
        } else if (std::strcmp(name, "~") == 0) {
            for (int r = 0; r < length; ++r) {
                if (vibratoRunning)
                    w.effect(row + r, channel, EFFECT_VIBRATO, 0);
            }
            if (restFollows && vibratoRunning)
                w.replaceEffect(row + length - 1, channel, EFFECT_VIBRATO_VOLUME_SLIDE, 0x04);
        } else {
            if (glide) {
                QB_ASSERT(sounding);
                ModNote& c = w.cell(row, channel);
                c.period = notePeriod(name);
                w.effect(row, channel, EFFECT_TONE_PORTAMENTO, art.portamentoSpeed);
                // The glide has arrived after two rows; a long note then sings.
                vibratoRunning = art.vibrato != 0 && length >= art.vibratoFrom;
                for (int r = 1; r < length; ++r) {
                    if (r >= 2 && vibratoRunning)
                        w.effect(row + r, channel, EFFECT_VIBRATO, r == 2 ? art.vibrato : 0);
                    else
                        w.effect(row + r, channel, EFFECT_TONE_PORTAMENTO, 0);
                }
            } else {
                w.note(row, channel, name, art.sample);
                vibratoRunning = art.vibrato != 0 && length >= art.vibratoFrom;
                if (vibratoRunning) {
                    w.effect(row + 2, channel, EFFECT_VIBRATO, art.vibrato);
                    for (int r = 3; r < length; ++r)
                        w.effect(row + r, channel, EFFECT_VIBRATO, 0);
                }
            }
            if (restFollows && art.silenceRests && length > 1) {
                if (vibratoRunning)
                    w.replaceEffect(row + length - 1, channel, EFFECT_VIBRATO_VOLUME_SLIDE, 0x04);
                else if (glide)
                    w.replaceEffect(row + length - 1, channel, EFFECT_TONE_PORTAMENTO_VOLUME_SLIDE, 0x04);
                else
                    w.effect(row + length - 1, channel, EFFECT_VOLUME_SLIDE, 0x04);
            }
            if (slash != nullptr) {
                QB_ASSERT(std::strlen(slash + 1) == 3);
                w.replaceEffect(row, channel, static_cast<std::uint8_t>(hexDigit(slash[1])),
                                static_cast<std::uint8_t>(hexDigit(slash[2]) * 16 + hexDigit(slash[3])));
            }
            sounding = true;
        }
        row += length;
    }
    return row;
}

// One bar of drums, a character per row:
//   K kick  S snare  g ghost snare (started past its attack)  f snare half a row late
//   h closed hat  o open hat  c open hat choked after four ticks  C crash
//   T M L high, middle and low tom (the kick tuned up and bent down)  . nothing
void drums(PatternWriter& w, int row, const char* bar)
{
    QB_ASSERT(std::strlen(bar) == 16);
    for (int i = 0; i < 16; ++i) {
        const int r = row + i;
        switch (bar[i]) {
        case 'K': w.note(r, CH_DRUMS, "C-3", INSTR_KICK); break;
        case 'S': w.note(r, CH_DRUMS, "C-3", INSTR_SNARE); break;
        case 'g':
            w.note(r, CH_DRUMS, "C-3", INSTR_SNARE);
            w.effect(r, CH_DRUMS, EFFECT_SAMPLE_OFFSET, 0x06);
            break;
        case 'f':
            w.note(r, CH_DRUMS, "C-3", INSTR_SNARE);
            w.effect(r, CH_DRUMS, EFFECT_EXTENDED, extendedParam(EXTENDED_NOTE_DELAY, 3));
            break;
        case 'h': w.note(r, CH_DRUMS, "A-3", INSTR_HAT_CLOSED); break;
        case 'o': w.note(r, CH_DRUMS, "A-3", INSTR_HAT_OPEN); break;
        case 'c':
            w.note(r, CH_DRUMS, "A-3", INSTR_HAT_OPEN);
            w.effect(r, CH_DRUMS, EFFECT_EXTENDED, extendedParam(EXTENDED_NOTE_CUT, 4));
            break;
        case 'C': w.note(r, CH_DRUMS, "C-3", INSTR_CRASH); break;
        case 'T':
            w.note(r, CH_DRUMS, "A-3", INSTR_KICK);
            w.effect(r, CH_DRUMS, EFFECT_SLIDE_DOWN, 0x03);
            break;
        case 'M':
            w.note(r, CH_DRUMS, "E-3", INSTR_KICK);
            w.effect(r, CH_DRUMS, EFFECT_SLIDE_DOWN, 0x03);
            break;
        case 'L':
            w.note(r, CH_DRUMS, "B-2", INSTR_KICK);
            w.effect(r, CH_DRUMS, EFFECT_SLIDE_DOWN, 0x03);
            break;
        case '.': break;
        default: QB_ASSERT(bar[i] == '.');
        }
    }
}

// A bar of pad chord: the arpeggio on every row, a new attack at the bar start.
void padChord(PatternWriter& w, int row, const Chord& chord, int rows = 16)
{
    w.note(row, CH_HARMONY, chord.arpeggioBase, INSTR_PAD);
    for (int r = 0; r < rows; ++r)
        w.effect(row + r, CH_HARMONY, EFFECT_ARPEGGIO, chord.arpeggio);
}

// A bar of bell stabs on the off-beats, the arpeggio running underneath.
void bellStabs(PatternWriter& w, int row, const Chord& chord)
{
    for (int r = 0; r < 16; ++r) {
        if (r % 4 == 2 || r == 15)
            w.note(row + r, CH_HARMONY, chord.stabBase, INSTR_BELL);
        w.effect(row + r, CH_HARMONY, EFFECT_ARPEGGIO, chord.arpeggio);
    }
}

// The bass figures, one bar each.
enum BassFigure { BASS_DRIVE, BASS_DRIVE_GHOSTS, BASS_GLIDE, BASS_WHOLE, BASS_EIGHTHS };

// R, O and V are the chord's root, octave and fifth.
const char* bassFigureText(BassFigure figure)
{
    switch (figure) {
    case BASS_DRIVE:
        // Long-short pattern, the short notes cut after three or four ticks.
        return "R:3 R:3/EC4 R:2 O:2/EC4 R:2 V:2 O:2/EC3";
    case BASS_DRIVE_GHOSTS:
        // As above with a soft note that starts past the pluck.
        return "R:3 R:1/908 R:2/EC4 R:2 O:2/EC4 R:2 V:2 O:2/EC3";
    case BASS_GLIDE:
        // Octave above, gliding down to the root: the variation's bass.
        return "O:2 ^R:4 R:2/EC4 O:2 ^V:2 R:2 O:2/EC4";
    case BASS_WHOLE: return "R:14 r:2";
    case BASS_EIGHTHS: return "R:2 R:2 O:2 R:2 R:2 R:2 O:2 V:2";
    }
    return "";
}

void bassBar(PatternWriter& w, int row, const Chord& chord, BassFigure figure)
{
    line(w, CH_BASS, row, BASS, bassFigureText(figure), &chord);
}

// ---------------------------------------------------------------- patterns

void intro1(PatternWriter& w)
{
    // The player's defaults, stated: speed 6, tempo 125.
    w.effect(0, CH_DRUMS, EFFECT_SPEED_OR_TEMPO, 6);
    w.effect(0, CH_MELODY, EFFECT_SPEED_OR_TEMPO, 125);

    // Open fifths on the pad, breathing: each bar swells in and fades.
    const char* low[4] = {"A-1", "F-1", "C-2", "G-1"};
    const char* high[4] = {"E-2", "C-2", "G-2", "D-2"};
    for (int bar = 0; bar < 4; ++bar) {
        const int row = bar * 16;
        w.note(row, CH_BASS, low[bar], INSTR_PAD);
        w.note(row, CH_HARMONY, high[bar], INSTR_PAD);
        w.effect(row, CH_BASS, EFFECT_SET_VOLUME, 8);
        w.effect(row, CH_HARMONY, EFFECT_SET_VOLUME, 6);
        for (int r = 1; r <= 3; ++r) {
            w.effect(row + r, CH_BASS, EFFECT_VOLUME_SLIDE, 0x10);
            w.effect(row + r, CH_HARMONY, EFFECT_VOLUME_SLIDE, 0x10);
        }
        for (int r = 13; r <= 15; ++r) {
            w.effect(row + r, CH_BASS, EFFECT_VOLUME_SLIDE, 0x01);
            w.effect(row + r, CH_HARMONY, EFFECT_VOLUME_SLIDE, 0x01);
        }
    }

    // The bell figure, rising through each chord; its echo follows three rows
    // later on the drum track, softer.
    const char* figure = "A-2:2 C-3:2 E-3:4 C-3:2 E-3:2 A-3:4 "
                         "A-2:2 C-3:2 F-3:4 C-3:2 F-3:2 A-3:4 "
                         "G-2:2 C-3:2 E-3:4 C-3:2 E-3:2 G-3:4 "
                         "G-2:2 B-2:2 D-3:4 B-2:2 D-3:2 G-3:4";
    line(w, CH_MELODY, 0, BELL, figure);
    const char* echo = "A-2:2 C-3:2 E-3:4 C-3:2 E-3:2 A-3:4 "
                       "A-2:2 C-3:2 F-3:4 C-3:2 F-3:2 A-3:4 "
                       "G-2:2 C-3:2 E-3:4 C-3:2 E-3:2 G-3:4 "
                       "G-2:2 B-2:2 D-3:4 B-2:2 D-3:2";
    line(w, CH_DRUMS, 3, BELL, echo);
    for (int row = 3; row < 64; ++row) {
        if (w.cell(row, CH_DRUMS).sample != 0)
            w.effect(row, CH_DRUMS, EFFECT_SET_VOLUME, 9);
    }
}

void intro2(PatternWriter& w)
{
    drums(w, 0, "h.h.h.h.h.h.h.hh");
    drums(w, 16, "K.h.K.h.K.h.K.ho");
    drums(w, 32, "K.h.S.h.K.K.S.h.");
    drums(w, 48, "K.h.S.h.S.SgT.ML");

    bassBar(w, 0, AM, BASS_WHOLE);
    bassBar(w, 16, F, BASS_WHOLE);
    bassBar(w, 32, C, BASS_EIGHTHS);
    bassBar(w, 48, G, BASS_EIGHTHS);

    // The bell figure once more over the chords, then a pickup into the theme.
    line(w, CH_MELODY, 0, BELL,
         "A-2:2 C-3:2 E-3:4 C-3:2 E-3:2 A-3:4 "
         "A-2:2 C-3:2 F-3:4 C-3:2 F-3:2 A-3:4 "
         "G-2:2 C-3:2 E-3:4 C-3:2 E-3:2 G-3:4");
    line(w, CH_MELODY, 48, LEAD, "r:8 A-2:2 B-2:2 C-3:2 D-3:2");

    padChord(w, 0, AM);
    padChord(w, 16, F);
    padChord(w, 32, C);
    // A riser into the theme: the pad slides up through the last bar.
    w.note(48, CH_HARMONY, "G-2", INSTR_PAD);
    for (int r = 48; r < 64; ++r)
        w.effect(r, CH_HARMONY, EFFECT_SLIDE_UP, 0x01);
}

void theme(PatternWriter& w, bool reprise)
{
    if (!reprise) {
        drums(w, 0, "C.h.S.h.K.K.S.h.");
        drums(w, 16, "K.h.S.h.K.K.S.ho");
        drums(w, 32, "K.h.S.h.K.K.S.h.");
        drums(w, 48, "K.h.S.h.K.KhS.So");
    } else {
        drums(w, 0, "C.h.S.hgK.KhS.hg");
        drums(w, 16, "K.h.S.hgK.KhS.co");
        drums(w, 32, "K.h.S.hgK.KhS.hg");
        drums(w, 48, "K.h.S.hgK.KhSgSf");
    }
    const BassFigure figure = reprise ? BASS_DRIVE_GHOSTS : BASS_DRIVE;
    bassBar(w, 0, AM, figure);
    bassBar(w, 16, F, figure);
    bassBar(w, 32, C, figure);
    bassBar(w, 48, G, figure);

    if (!reprise) {
        line(w, CH_MELODY, 0, LEAD,
             "E-3:6 D-3:2 C-3:4 B-2:2 C-3:2 "
             "A-2:12 G-2:2 A-2:2 "
             "C-3:6 D-3:2 E-3:4 G-3:4 "
             "D-3:12 C-3:2 D-3:2");
    } else {
        // Ornamented: glides into the long notes, a late entry, a turn.
        line(w, CH_MELODY, 0, LEAD,
             "E-3:6 D-3:2 C-3:4 B-2:2 C-3:2 "
             "C-3:2 ^A-2:10 G-2:2 A-2:2 "
             "C-3:6 D-3:2 E-3:4 F-3:2 G-3:2 "
             "E-3:2 ^D-3:10 C-3:2 D-3:2");
        // The third bar's first note lays back by two ticks.
        w.replaceEffect(32, CH_MELODY, EFFECT_EXTENDED, extendedParam(EXTENDED_NOTE_DELAY, 2));
    }
    padChord(w, 0, AM);
    padChord(w, 16, F);
    padChord(w, 32, C);
    padChord(w, 48, G);
}

void themeAnswer(PatternWriter& w, bool reprise)
{
    if (!reprise) {
        drums(w, 0, "K.h.S.h.K.K.S.h.");
        drums(w, 16, "K.h.S.h.K.K.S.ho");
        drums(w, 32, "K.h.S.h.K.K.S.h.");
        drums(w, 48, "K.h.S.h.S.SgT.ML");
    } else {
        drums(w, 0, "K.h.S.hgK.KhS.hg");
        drums(w, 16, "K.h.S.hgK.KhS.co");
        drums(w, 32, "K.h.S.hgK.KhS.hg");
        drums(w, 48, "K.h.S.SgSgSSTTML");
    }
    const BassFigure figure = reprise ? BASS_DRIVE_GHOSTS : BASS_DRIVE;
    bassBar(w, 0, AM, figure);
    bassBar(w, 16, F, figure);
    bassBar(w, 32, G, figure);
    bassBar(w, 48, E, BASS_EIGHTHS);

    line(w, CH_MELODY, 0, LEAD,
         "E-3:6 D-3:2 C-3:4 B-2:2 C-3:2 "
         "A-2:6 C-3:2 F-3:4 E-3:2 D-3:2 "
         "D-3:4 E-3:2 D-3:2 B-2:4 G-2:4 "
         "G#2:2 B-2:2 E-3:10 r:2");
    if (reprise) {
        // A scoop into the high F: it starts flat and bends up in two steps.
        w.replaceEffect(24, CH_MELODY, EFFECT_EXTENDED, extendedParam(EXTENDED_FINE_SLIDE_DOWN, 2));
        w.effect(25, CH_MELODY, EFFECT_EXTENDED, extendedParam(EXTENDED_FINE_SLIDE_UP, 1));
        w.effect(26, CH_MELODY, EFFECT_EXTENDED, extendedParam(EXTENDED_FINE_SLIDE_UP, 1));
    }
    padChord(w, 0, AM);
    padChord(w, 16, F);
    padChord(w, 32, G);
    padChord(w, 48, E);
}

void variation(PatternWriter& w)
{
    drums(w, 0, "C.o.S.hgK.o.S.hf");
    drums(w, 16, "K.o.S.hgK.o.S.hf");
    drums(w, 32, "K.o.S.hgK.o.S.hf");
    drums(w, 48, "K.o.S.hgK.oKS.SS");

    bassBar(w, 0, F, BASS_GLIDE);
    bassBar(w, 16, G, BASS_GLIDE);
    bassBar(w, 32, EM, BASS_GLIDE);
    bassBar(w, 48, AM, BASS_GLIDE);

    line(w, CH_MELODY, 0, LEAD,
         "F-3:3 E-3:3 F-3:2 A-3:6 G-3:2 "
         "G-3:8 F-3:2 E-3:2 D-3:4 "
         "E-3:3 D-3:3 E-3:2 G-3:4 A-3:2 B-3:2 "
         "A-3:12 G-3:2 E-3:2");
    // The climax note scoops up from just below.
    w.replaceEffect(48, CH_MELODY, EFFECT_EXTENDED, extendedParam(EXTENDED_FINE_SLIDE_DOWN, 2));
    w.effect(49, CH_MELODY, EFFECT_EXTENDED, extendedParam(EXTENDED_FINE_SLIDE_UP, 1));
    w.replaceEffect(50, CH_MELODY, EFFECT_EXTENDED, extendedParam(EXTENDED_FINE_SLIDE_UP, 1));
    w.replaceEffect(51, CH_MELODY, EFFECT_VIBRATO, 0x62);

    bellStabs(w, 0, F);
    bellStabs(w, 16, G);
    bellStabs(w, 32, EM);
    bellStabs(w, 48, AM);
}

void variationAnswer(PatternWriter& w)
{
    drums(w, 0, "K.o.S.hgK.o.S.hf");
    drums(w, 16, "K.o.S.hgK.o.S.hf");
    drums(w, 32, "K.o.S.hgK.o.S.hf");
    drums(w, 48, "K.o.S.SgS.SSTTMM");

    bassBar(w, 0, DM, BASS_GLIDE);
    bassBar(w, 16, EM, BASS_GLIDE);
    bassBar(w, 32, F, BASS_GLIDE);
    // The last bar: the bass holds E and dives, fading, into the break.
    line(w, CH_BASS, 48, BASS, "E-2:2 E-2:2 E-3:2 E-2:2 E-3:8");
    for (int r = 56; r < 64; ++r)
        w.effect(r, CH_BASS, EFFECT_SLIDE_DOWN, 0x04);
    w.replaceEffect(61, CH_BASS, EFFECT_VOLUME_SLIDE, 0x08);
    w.replaceEffect(62, CH_BASS, EFFECT_VOLUME_SLIDE, 0x08);
    // Loop start for the break: the row counter already names the next
    // pattern's first row when this last row is played.
    w.replaceEffect(63, CH_BASS, EFFECT_EXTENDED, extendedParam(EXTENDED_PATTERN_LOOP, 0));

    line(w, CH_MELODY, 0, LEAD,
         "F-3:3 E-3:3 D-3:2 A-2:6 D-3:2 "
         "E-3:3 D-3:3 E-3:2 B-2:6 E-3:2 "
         "F-3:3 E-3:3 F-3:2 A-3:4 G-3:2 F-3:2 "
         "E-3:4 G#2:2 B-2:2 E-3:6 ^D-3:2");
    // The glide at the end of the phrase also fades the lead out.
    w.replaceEffect(63, CH_MELODY, EFFECT_TONE_PORTAMENTO_VOLUME_SLIDE, 0x06);

    bellStabs(w, 0, DM);
    bellStabs(w, 16, EM);
    bellStabs(w, 32, F);
    bellStabs(w, 48, E);
}

void breakdown(PatternWriter& w)
{
    // Rows 0..31 play twice (loop start set by the pattern before).
    drums(w, 0, "..o...o...o...o.");
    drums(w, 16, "..o...o...o...oh");
    line(w, CH_BASS, 0, BASS, "A-2:16 F-2:16");
    line(w, CH_MELODY, 0, BELL,
         "E-3:6 D-3:2 C-3:4 E-3:4 "
         "A-3:6 G-3:2 F-3:4 C-3:4");
    padChord(w, 0, AM);
    padChord(w, 16, F);
    w.effect(31, CH_MELODY, EFFECT_EXTENDED, extendedParam(EXTENDED_PATTERN_LOOP, 1));

    // The build-up: snare eighths growing louder, then sixteenths and toms,
    // the pad rising, the lead's pickup into the reprise.
    drums(w, 32, "S.S.S.S.S.S.S.S.");
    for (int i = 0; i < 8; ++i)
        w.effect(32 + 2 * i, CH_DRUMS, EFFECT_SET_VOLUME, static_cast<std::uint8_t>(8 + 2 * i));
    drums(w, 48, "SSSSSSSSSSSSTTML");
    bassBar(w, 32, G, BASS_EIGHTHS);
    bassBar(w, 48, E, BASS_EIGHTHS);
    w.note(32, CH_HARMONY, "G-2", INSTR_PAD);
    for (int r = 32; r < 48; ++r)
        w.effect(r, CH_HARMONY, EFFECT_SLIDE_UP, 0x01);
    padChord(w, 48, E);
    line(w, CH_MELODY, 48, LEAD, "r:8 B-2:2 C-3:2 D-3:2 D#3:2");
}

void ending(PatternWriter& w)
{
    drums(w, 0, "K.h.S.hgK.KhS.hg");
    drums(w, 16, "K.h.S.h.S.STTMML");
    drums(w, 32, "C...............");
    bassBar(w, 0, F, BASS_DRIVE);
    line(w, CH_BASS, 16, BASS, "G-2:4 G-2:4 G-2:4 D-3:4 A-2:16");
    line(w, CH_MELODY, 0, LEAD,
         "C-3:6 A-2:2 C-3:4 F-3:4 "
         "D-3:6 B-2:2 D-3:4 G-3:4 "
         "A-3:14 r:2");
    padChord(w, 0, F);
    padChord(w, 16, G);
    w.note(32, CH_HARMONY, "C-3", INSTR_PAD);

    // Ritardando: speed 7, 8, then the tempo falls to 90.
    w.effect(16, CH_DRUMS, EFFECT_SPEED_OR_TEMPO, 7);
    w.effect(24, CH_BASS, EFFECT_SPEED_OR_TEMPO, 8);
    w.effect(28, CH_BASS, EFFECT_SPEED_OR_TEMPO, 110);
    w.effect(32, CH_BASS, EFFECT_SPEED_OR_TEMPO, 100);
    w.effect(40, CH_DRUMS, EFFECT_SPEED_OR_TEMPO, 90);

    // The last chord fades: bass and pad by fine steps, the lead with vibrato.
    for (int r = 33; r < 48; ++r) {
        w.effect(r, CH_BASS, EFFECT_EXTENDED, extendedParam(EXTENDED_FINE_VOLUME_DOWN, 2));
        w.effect(r, CH_HARMONY, EFFECT_EXTENDED, extendedParam(EXTENDED_FINE_VOLUME_DOWN, 1));
    }
    for (int r = 40; r < 46; ++r)
        w.replaceEffect(r, CH_MELODY, EFFECT_VIBRATO_VOLUME_SLIDE, 0x01);
    // Silence has been reached; the song ends here instead of at row 63.
    w.effect(47, CH_MELODY, EFFECT_PATTERN_BREAK, 0x00);
}

}  // namespace

void composeScore(SongScore& score)
{
    enum {
        P_INTRO1,
        P_INTRO2,
        P_THEME,
        P_ANSWER,
        P_VARIATION,
        P_VARIATION2,
        P_BREAK,
        P_REPRISE,
        P_REPRISE2,
        P_ENDING,
        P_COUNT
    };
    using Compose = void (*)(PatternWriter&);
    struct Part {
        int pattern;
        Compose compose;
    };
    const Part parts[] = {
        {P_INTRO1, intro1},
        {P_INTRO2, intro2},
        {P_THEME, [](PatternWriter& w) { theme(w, false); }},
        {P_ANSWER, [](PatternWriter& w) { themeAnswer(w, false); }},
        {P_VARIATION, variation},
        {P_VARIATION2, variationAnswer},
        {P_BREAK, breakdown},
        {P_REPRISE, [](PatternWriter& w) { theme(w, true); }},
        {P_REPRISE2, [](PatternWriter& w) { themeAnswer(w, true); }},
        {P_ENDING, ending},
    };
    score.patterns.assign(P_COUNT, SongPattern{});
    for (const Part& part : parts) {
        PatternWriter w(score.patterns[static_cast<size_t>(part.pattern)]);
        part.compose(w);
    }
    score.orders = {P_INTRO1,     P_INTRO2, P_THEME,   P_ANSWER,   P_VARIATION,
                    P_VARIATION2, P_BREAK,  P_REPRISE, P_REPRISE2, P_ENDING};
}
