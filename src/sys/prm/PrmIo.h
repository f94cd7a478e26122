// PrmIo: reads and writes parameter files, text files of named values in
// parenthesised blocks:
//
//     ! header comment
//     ( display
//       ( width 704 )
//       ( palette ? )
//     )
//
// The reader is pull-driven: the caller asks for the block, name and kind of
// value it expects next, and the first token that differs ends the read with
// an error naming file, line and byte position. Files that begin with the
// scramble marker are unscrambled while they are read (PrmIoScramble.h); the
// position of an error in them is never shown.
//
// The character, word and block level is in PrmIo.cpp, the typed reads in
// PrmIoRead.cpp, the writer in PrmIoWrite.cpp.
//
// One thread at a time per object; no locks.
#ifndef QB_SYS_PRM_PRMIO_H
#define QB_SYS_PRM_PRMIO_H

#include <list>

#include "sys/core/Abortable.h"
#include "sys/core/Undefined.h"

class MyStream;
class InputStream;
class OutputStream;

class PrmIo : public Abortable {
public:
    // A word holds at most MAX_WORD characters; buffers given to read_word and
    // read_scalar hold WORD_BUFFER_SIZE bytes (the word and its zero).
    static constexpr int MAX_WORD = 256;
    static constexpr int WORD_BUFFER_SIZE = MAX_WORD + 1;
    // What read_char delivers at the end of the data (and for a byte 255).
    static constexpr int END_OF_INPUT = 255;
    // The values that stand for "?" in memory.
    static constexpr float UNDEFINED_REAL = ::UNDEFINED_REAL;
    static constexpr int UNDEFINED_INTEGER = ::UNDEFINED_INTEGER;

    // No handler; open or create one.
    PrmIo();
    // Reads from the caller's input stream, which it keeps. The first byte is
    // taken as text (no scramble detection) and the line count stays -1.
    explicit PrmIo(MyStream* input);
    // Writes to the caller's output stream, starting with the header comment.
    PrmIo(MyStream* output, const MyString& header);
    // Opens the file for reading; an error from open leaves the constructor.
    explicit PrmIo(const MyString& file_name);
    ~PrmIo() override;
    PrmIo(const PrmIo&) = delete;
    PrmIo& operator=(const PrmIo&) = delete;

    const MyString& class_name() const override;

    void open(const MyString& file_name);
    void create(const MyString& file_name, const MyString& header);
    // Deletes an owned handler; warns and keeps a handler that is the caller's.
    void close();

    bool owns_handler() const { return m_owns_handler; }
    bool has_handler() const { return m_handler != 0; }
    bool scrambled() const { return m_scrambled; }
    int current_line() const { return m_current_line; }
    int indentation() const { return m_indentation; }
    // The handler's name (the file name for files), "?" without a handler.
    MyString handler_name() const;

    // --- Characters, words and blocks ------------------------------------
    // One filtered character: newline, 32..127, 197 or END_OF_INPUT.
    int read_char();
    // The next significant character, one blank for a run of separators and
    // comments, or END_OF_INPUT.
    int next_char();
    // The delimiter d with its separators; false when something else stood
    // there (what was read stays consumed).
    bool expect_delimiter(char delimiter);
    // The next word into buffer (WORD_BUFFER_SIZE bytes). With list_end_allowed
    // a ")" where the word should start gives an empty buffer and true.
    bool read_word(char* buffer, const char* what, bool value_for, bool list_end_allowed);
    MyString read_block_name();
    // The index of the name that the block's name equals without regard to case.
    int read_block_name(const char* const* names, int count);
    // "(" and the name (null: nothing is read, the caller has read them).
    void start_block_verify(const char* name);
    void end_block_verify();
    // " in file \"NAME\", line L, pos P" ("near line" with near); raises the
    // scrambled file's only syntax error instead when the file is scrambled.
    MyString position_text(bool near);
    // The position, the line and, in a scrambled file, the key: the text read
    // after restore_position is the text read after store_position.
    void store_position();
    void restore_position();

    // --- Typed reads -------------------------------------------------------
    // A null name: the caller has read "(" and the name already.
    void read_scalar(char* buffer, const char* name, bool allow_undefined);
    MyString read_string(const char* name, bool allow_undefined, const char* default_value);
    MyString read_expanded_string(const char* name, bool allow_undefined, const char* default_value);
    int read_enum(const char* name, const char* const* words, int count);
    bool read_boolean(const char* name);
    float read_real(const char* name, bool allow_undefined, float undefined_value);
    float read_strictly_positive_real(const char* name, bool allow_undefined, float undefined_value);
    float read_positive_real(const char* name, bool allow_undefined, float undefined_value);
    int read_integer(const char* name, bool allow_undefined, int undefined_value);
    int read_positive_integer(const char* name, bool allow_undefined, int undefined_value);
    int read_index(const char* name, bool allow_undefined, int undefined_value);
    // A block of exactly count words (read_vector<MyString>).
    template <typename T>
    void read_vector(const char* name, T* entries, int count, bool allow_undefined);
    // A block of any number of words (read<std::list<MyString> >); an expected
    // count of UNDEFINED_INTEGER accepts any number.
    template <typename T>
    void read(const char* name, T& items, int expected_count, bool allow_undefined);
    // One bare word as a number; a word that is not one leaves the undefined value.
    PrmIo& operator>>(float& value);
    PrmIo& operator>>(int& value);

    // --- Writer ------------------------------------------------------------
    void write_header(const MyString& text);
    void write_block_start(const char* name);
    void write_block_end();
    void write_scalar(const char* name, bool value);
    void write_scalar(const char* name, float value, int digits);
    void write_scalar(const char* name, int value);
    void write_scalar(const char* name, const char* text);
    // Bare text: no indentation, no delimiters, no newline.
    PrmIo& operator<<(float value);
    PrmIo& operator<<(const char* text);
    PrmIo& operator<<(int value);

private:
    void reset_state();
    InputStream* input_handler() const;
    OutputStream* output_handler() const;
    [[noreturn]] void raise_cast_error() const;
    void delete_handler();
    void push_back(int character);
    void count_line();
    // The text shown for a read without a name.
    static const char* shown_name(const char* name, const char* nameless);
    void write_indentation();
    void write_text(const char* text);
    void end_line();

    int m_stored_position;
    int m_stored_line;
    MyStream* m_handler;
    bool m_owns_handler;
    int m_current_line;
    int m_indentation;
    int m_scramble_key;
    int m_pushed_back;
    bool m_scrambled;
    bool m_pushback_pending;
    // The key before the latest byte taken from the handler, the key stored
    // with the position, and whether a position has been stored since the
    // last state reset.
    int m_key_before_read;
    int m_stored_key;
    bool m_position_stored;
};

template <>
void PrmIo::read_vector<MyString>(const char* name, MyString* entries, int count, bool allow_undefined);
template <>
void PrmIo::read<std::list<MyString> >(const char* name, std::list<MyString>& items, int expected_count,
                                       bool allow_undefined);

// The file name itself when it or the directory is empty or the name is
// absolute ("/..."), otherwise the name joined to the directory.
MyString resolve_path(const MyString& file_name, const MyString& directory);

#endif
