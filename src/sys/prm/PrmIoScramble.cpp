// The scrambled parameter-file format: byte and whole-file transforms.
#include "sys/prm/PrmIoScramble.h"

namespace {

// The reader's character filter keeps 32..127; the blank is what every other
// printable-range byte of a plain file reads as.
constexpr int BLANK = 32;
constexpr int LAST_PLAIN_CHARACTER = 127;
constexpr int END_OF_INPUT = 255;

}  // namespace

// The remainder of a negative size is negative in C++, so the modulus is added to bring the key
// back to 0 or above.
int prm_initial_key(long long file_size)
{
    const long long key = file_size % PRM_SCRAMBLE_MODULUS;
    return static_cast<int>(key < 0 ? key + PRM_SCRAMBLE_MODULUS : key);
}

int prm_next_key(int key)
{
    return (key + PRM_SCRAMBLE_ADDEND) % PRM_SCRAMBLE_MODULUS;
}

// Bytes below 32 and byte 255 are left as they are, so newlines stay visible and lines can be
// counted in a scrambled file.
bool prm_is_scrambled_byte(int byte)
{
    return byte >= BLANK && byte < END_OF_INPUT;
}

// The bits 64 and 32 of v = byte - 32 stay, the five low bits are exclusive-ored
// with the key's, bit 128 is dropped.
int prm_unscramble_byte(int byte, int key)
{
    // With key 5, byte 68 gives v = 36: bit 32 stays, the low bits 4 become 1, and the result is
    // 65.
    const int v = byte - BLANK;
    return BLANK + ((v & 0x60) | ((v ^ key) & 0x1F));
}

int prm_scramble_byte(int character, int key)
{
    // The same operation as unscrambling, since exclusive-or undoes itself: 65 with key 5 gives
    // 68.
    const int u = character - BLANK;
    return BLANK + ((u & 0x60) | ((u ^ key) & 0x1F));
}

// Returns -1 on success, or the index of the first marker byte in plain, with scrambled left
// empty. The two vectors must be distinct, because the output is cleared first.
long long prm_scramble(const MyVector<unsigned char>& plain, MyVector<unsigned char>& scrambled)
{
    scrambled.clear();
    scrambled.reserve(plain.size() + 1);
    scrambled.push_back(static_cast<unsigned char>(PRM_SCRAMBLE_MARKER));
    // The key comes from the size of the finished file, marker included, which is the size the
    // reader starts from.
    int key = prm_initial_key(static_cast<long long>(plain.size()) + 1);
    for (std::size_t i = 0; i < plain.size(); ++i) {
        const int byte = plain[static_cast<int>(i)];
        if (byte == PRM_SCRAMBLE_MARKER) {
            scrambled.clear();
            return static_cast<long long>(i);
        }
        if (!prm_is_scrambled_byte(byte)) {
            scrambled.push_back(static_cast<unsigned char>(byte));
            continue;
        }
        // Bytes 128 to 254 become blanks, as the reader's filter would make them, so they do not
        // survive a round trip.
        const int character = byte <= LAST_PLAIN_CHARACTER ? byte : BLANK;
        scrambled.push_back(static_cast<unsigned char>(prm_scramble_byte(character, key)));
        key = prm_next_key(key);
    }
    return -1;
}

bool prm_unscramble(const MyVector<unsigned char>& scrambled, MyVector<unsigned char>& plain)
{
    plain.clear();
    if (scrambled.empty() || scrambled[0] != PRM_SCRAMBLE_MARKER)
        return false;
    plain.reserve(scrambled.size() - 1);
    int key = prm_initial_key(static_cast<long long>(scrambled.size()));
    for (std::size_t i = 1; i < scrambled.size(); ++i) {
        const int byte = scrambled[static_cast<int>(i)];
        if (!prm_is_scrambled_byte(byte)) {
            plain.push_back(static_cast<unsigned char>(byte));
            continue;
        }
        plain.push_back(static_cast<unsigned char>(prm_unscramble_byte(byte, key)));
        // The key moves only on transformed bytes, in step with prm_scramble and read_char;
        // stepping on a newline would garble the rest.
        key = prm_next_key(key);
    }
    return true;
}
