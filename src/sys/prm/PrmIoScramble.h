// The scrambled form of parameter files: the one place that knows the marker,
// the key's addend and modulus, and how a byte is scrambled and unscrambled.
// The reader (PrmIo) unscrambles byte by byte; prm-scramble and the tests make
// scrambled files from plain ones and back with the whole-file functions here.
//
// Pure functions over caller-owned buffers; safe on any thread.
#ifndef QB_SYS_PRM_PRMIOSCRAMBLE_H
#define QB_SYS_PRM_PRMIOSCRAMBLE_H

#include "sys/util/MyVector.h"

// The first byte of a scrambled file; it is not part of the text.
constexpr int PRM_SCRAMBLE_MARKER = 197;
// After each scrambled byte the key advances: key = (key + ADDEND) mod MODULUS.
// Both are part of the file format: changing them makes every scrambled file
// written so far unreadable. Only the five low key bits scramble a byte; with
// a modulus that is a multiple of 32 and an odd addend they run through all
// 32 values in every 32 consecutive bytes, so that no run of one character
// shows through.
constexpr int PRM_SCRAMBLE_ADDEND = 40503;
constexpr int PRM_SCRAMBLE_MODULUS = 65536;

// The key a reader starts with for a file of file_size bytes (marker
// included). A size of -1 (the size of something that is not a regular file)
// still gives a key in 0 .. MODULUS - 1.
int prm_initial_key(long long file_size);
int prm_next_key(int key);
// Only the bytes 32 to 254 are scrambled (and advance the key); newline, the
// other control bytes and 255 stand as they are.
bool prm_is_scrambled_byte(int byte);
// byte in 32..254 -> a character in 32..159 (bit 128 of byte - 32 is dropped).
int prm_unscramble_byte(int byte, int key);
// character in 32..127 -> a byte in 32..127 that unscrambles to it with key.
int prm_scramble_byte(int character, int key);

// Writes the scrambled form of a plain parameter file into scrambled (emptied
// first): the marker, then every byte so that the reader sees the same
// characters as in the plain file. Bytes that the reader takes as blanks
// (128 to 254) become a scrambled blank. Returns -1, or the offset of the
// first byte that has no scrambled form: 197 cannot come out of
// unscrambling, so a plain file holding it (or starting with it, which would
// make it a scrambled file already) is refused.
long long prm_scramble(const MyVector<unsigned char>& plain, MyVector<unsigned char>& scrambled);
// The reverse: the plain text of a scrambled file (marker dropped). Returns
// false, leaving plain empty, when the data does not begin with the marker.
bool prm_unscramble(const MyVector<unsigned char>& scrambled, MyVector<unsigned char>& plain);

#endif
