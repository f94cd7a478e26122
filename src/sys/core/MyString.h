// MyString: the framework's one text type, and format_message, the formatter
// behind every error, warning and trace text.
//
// A MyString owns an exact-size, NUL-terminated heap buffer: no spare capacity,
// no sharing, no small-string buffer. Every change allocates a buffer of the new
// size; a move hands the buffer over and leaves the source empty (pointing at
// one shared, never written terminator). Thread-neutral: an object is used by one thread at a time.
#ifndef QB_SYS_CORE_MYSTRING_H
#define QB_SYS_CORE_MYSTRING_H

#include <iosfwd>
#include <vector>

class MyString {
public:
    MyString();
    MyString(const char* text);  // implicit: formats and arguments are written as literals
    MyString(const char* text, int length);
    explicit MyString(char c);
    MyString(const MyString& other);
    // A moved-from string is empty; moving allocates nothing.
    MyString(MyString&& other) noexcept;
    explicit MyString(int value, bool hexadecimal = false);
    explicit MyString(unsigned int value, bool hexadecimal = false);
    explicit MyString(long value, bool hexadecimal = false);
    explicit MyString(unsigned long value, bool hexadecimal = false);
    // Where long has 32 bits (the web build), 64-bit counts such as file
    // sizes are long long.
    explicit MyString(long long value, bool hexadecimal = false);
    explicit MyString(unsigned long long value, bool hexadecimal = false);
    explicit MyString(double value, int precision = -1);
    explicit MyString(float value, int precision = -1);
    ~MyString();

    MyString& operator=(const MyString& other);
    MyString& operator=(MyString&& other) noexcept;
    MyString& operator=(const char* text);

    int size() const { return m_size; }
    const char* c_str() const { return m_contents; }
    char operator[](int pos) const;
    char& operator[](int pos);
    char* c_copy() const;

    MyString& operator+=(const MyString& other);
    MyString& operator+=(char c);

    bool operator==(const MyString& other) const;
    bool operator!=(const MyString& other) const { return !(*this == other); }
    bool operator<(const MyString& other) const;
    bool equals(const MyString& other, bool case_sensitive) const;
    bool starts_with(const MyString& other) const;
    bool ends_with(const MyString& other) const;
    bool contains(const MyString& other) const;

    MyString substring(unsigned int index, unsigned int count) const;

    // The text as a diagnostic shows it, so that what a file, a file name or
    // the environment holds can neither act on the terminal nor pass for
    // something else. Kept as they are: printable ASCII and every well-formed
    // UTF-8 sequence of a character that shows (a word with an umlaut stays
    // readable), and the backslash: it separates a Windows path's folders, and
    // a path must read as the user wrote it; a backslash that precedes what
    // looks like an escape can only come from a text made to look so, and
    // even that one shows nothing that acts on the terminal. Escaped, the
    // whole text including any embedded NUL:
    //   - tab, line feed and carriage return as \t, \n, \r;
    //   - the other C0 controls and DEL as \xHH (lower-case hex: \x1b, \x00);
    //   - each byte of no well-formed UTF-8 sequence (a stray continuation
    //     byte, a cut or overlong sequence, a surrogate, beyond U+10FFFF) as
    //     \xHH;
    //   - the characters that do not show as themselves, as \u{H...} with
    //     the code point in lower-case hex: the C1 controls (\u{9b}), the
    //     format characters of Unicode's category Cf (the byte-order mark
    //     \u{feff}, the zero-width spaces and joiners, the bidirectional marks,
    //     embeddings, overrides \u{202e} and isolates) and the line and
    //     paragraph separators \u{2028}, \u{2029}.
    MyString escaped() const;

    MyString to_upper() const;
    MyString to_lower() const;

    // Searches. A result of -1 means "not found". The start of a character-set
    // search is read as unsigned and clipped to size(), so -1 starts a backward
    // search at the end.
    int find_first_of(const char* set, int start = 0) const;
    int find_first_not_of(const char* set, int start = 0) const;
    int find_last_of(const char* set, int start = -1) const;
    int find_last_not_of(const char* set, int start = -1) const;
    int find(const MyString& text, int start = 0) const;
    bool replace_all(const MyString& old_text, const MyString& new_text);

    MyString after(const char* set, bool last = false) const;
    MyString after(char c, bool last = false) const;
    MyString before(const char* set, bool last = false) const;
    MyString before(char c, bool last = false) const;
    std::vector<MyString> split(char separator) const;
    static MyString join_list(const char* const* items, char opening, char closing, char separator, int count = -1);
    MyString& pad(char fill, int width, bool at_front);
    bool to_number(int& target, bool hexadecimal = false) const;
    bool matches(const MyString& pattern) const;

    // Paths: split at '/' or '\\', always joined with '/'.
    static MyString join_path(const MyString& directory, const MyString& name);
    static void prefix_directory(MyString& path, const MyString& directory);
    static MyString directory_part(const MyString& path);
    static MyString file_part(const MyString& path);
    static bool is_absolute_path(const MyString& path, bool expand = false);
    static MyString absolute_path(const MyString& path);
    static MyString expand_environment(const MyString& path);

private:
    void allocate(int size);
    void release();
    void assign(const char* text, int length);
    // Frees a buffer; the shared text of moved-from strings is left alone.
    static void free_buffer(char* buffer);

    char* m_contents;
    int m_size;
};

// The characters allowed in an environment variable's name.
extern const char* const IDENTIFIER_CHARACTERS;

MyString operator+(const MyString& left, const MyString& right);
MyString operator+(char left, const MyString& right);
MyString operator+(const char* left, const MyString& right);
std::ostream& operator<<(std::ostream& out, const MyString& text);

// The framework's formatter: %% %s %c %f %g %l %q %b %d %x and the width
// directive %[-]N...s; an upper-case directive letter upper-cases its piece.
// Its arguments go in as they are, up to a NUL: the text it makes may be
// written to a file or name one.
MyString format_message(const MyString& format, const MyString& a0 = MyString(), const MyString& a1 = MyString(),
                        const MyString& a2 = MyString(), const MyString& a3 = MyString(),
                        const MyString& a4 = MyString(), const MyString& a5 = MyString(),
                        const MyString& a6 = MyString(), const MyString& a7 = MyString(),
                        const MyString& a8 = MyString(), const MyString& a9 = MyString());

// The formatter of what the program shows (errors, warnings, trace lines):
// format_message, but every argument goes in escaped (MyString::escaped),
// whole, after the upper-casing of an upper-case directive; the format's own
// text is copied as it is.
MyString format_diagnostic(const MyString& format, const MyString& a0 = MyString(), const MyString& a1 = MyString(),
                           const MyString& a2 = MyString(), const MyString& a3 = MyString(),
                           const MyString& a4 = MyString(), const MyString& a5 = MyString(),
                           const MyString& a6 = MyString(), const MyString& a7 = MyString(),
                           const MyString& a8 = MyString(), const MyString& a9 = MyString());

#endif
