// PrmIo: construction, ownership of the handler, and the reader's character,
// word and block level with its positioned syntax errors.
#include "sys/prm/PrmIo.h"

#include <strings.h>

#include <typeinfo>

#include "sys/core/Assertion.h"
#include "sys/core/TracedCall.h"
#include "sys/prm/PrmIoScramble.h"
#include "sys/streams/FileInputStream.h"
#include "sys/streams/InputStream.h"
#include "sys/streams/StreamProperties.h"
#include "sys/util/FilePath.h"

namespace {

constexpr int NEWLINE = '\n';
constexpr int BLANK = ' ';

// Newline, 32..127, the scramble marker and the end of input pass; every other
// byte (tab and carriage return included) reads as a blank.
int filtered(int byte)
{
    if (byte == NEWLINE || (byte >= 32 && byte <= 127) || byte == PRM_SCRAMBLE_MARKER || byte == PrmIo::END_OF_INPUT)
        return byte;
    return BLANK;
}

}  // namespace

PrmIo::PrmIo() : Abortable("PrmIo"), m_handler(0), m_owns_handler(true)
{
    reset_state();
}

PrmIo::PrmIo(MyStream* input) : Abortable("Streamed Input PrmIo"), m_handler(input), m_owns_handler(false)
{
    reset_state();
}

PrmIo::PrmIo(const MyString& file_name) : Abortable(file_name), m_handler(0), m_owns_handler(true)
{
    reset_state();
    // An error leaves the constructor, and with it an object whose destructor
    // never runs: the handler of the failed open goes with the error.
    try {
        open(file_name);
    } catch (const Cause&) {
        delete_handler();
        throw;
    }
}

PrmIo::~PrmIo()
{
    if (m_owns_handler)
        delete_handler();
}

const MyString& PrmIo::class_name() const
{
    static const MyString name("PrmIo");
    return name;
}

void PrmIo::reset_state()
{
    m_stored_position = 0;
    m_stored_line = -1;
    m_current_line = -1;
    m_indentation = 0;
    m_scramble_key = 0;
    m_pushed_back = 0;
    m_scrambled = false;
    m_pushback_pending = false;
    m_key_before_read = 0;
    m_stored_key = 0;
    m_position_stored = false;
}

void PrmIo::delete_handler()
{
    delete m_handler;
    m_handler = 0;
}

MyString PrmIo::handler_name() const
{
    return m_handler == 0 ? MyString("?") : m_handler->name();
}

void PrmIo::raise_cast_error() const
{
    const Abortable* typed = dynamic_cast<const Abortable*>(m_handler);
    if (typed != 0)
        raise_error("Internal error, cannot dynamic cast object of type %q", typed->class_name());
    raise_error("Internal error, cannot dynamic cast");
}

// The reader asks for its handler once per character: the exact type is
// recognised by its type information alone, and only a class derived from
// the front end takes the full cast.
InputStream* PrmIo::input_handler() const
{
    QB_ASSERT(m_handler != 0);
    if (typeid(*m_handler) == typeid(InputStream))
        return static_cast<InputStream*>(m_handler);
    InputStream* input = dynamic_cast<InputStream*>(m_handler);
    if (input == 0)
        raise_cast_error();
    return input;
}

void PrmIo::open(const MyString& file_name)
{
    const TracedCall traced(*this, "open", __FILE__, __LINE__);
    set_name(file_name);
    reset_state();
    if (m_handler != 0)
        raise_error("Descriptor already in use");
    // The object made the handler, so it deletes it: an object built on a
    // null caller stream would otherwise never release the file it opens.
    m_owns_handler = true;
    m_handler = new InputStream(new FileInputStream(file_name, StreamProperties()));
    if (m_handler->fail())
        raise_error("Cannot open file %q, %s", handler_name(), system_error_text());
    m_current_line = 1;
    const int first = read_char();
    if (first == PRM_SCRAMBLE_MARKER) {
        m_scrambled = true;
        m_scramble_key = prm_initial_key(FilePath(file_name).size());
    } else {
        push_back(first);
    }
}

void PrmIo::close()
{
    const TracedCall traced(*this, "close", __FILE__, __LINE__);
    if (m_owns_handler)
        delete_handler();
    else
        warning("attempting to close a stream handler not owned by this object");
}

// --- Characters -------------------------------------------------------------

int PrmIo::read_char()
{
    if (m_pushback_pending) {
        m_pushback_pending = false;
        return m_pushed_back;
    }
    int byte = input_handler()->get() & 0xFF;
    m_key_before_read = m_scramble_key;
    if (m_scrambled && prm_is_scrambled_byte(byte)) {
        byte = prm_unscramble_byte(byte, m_scramble_key);
        m_scramble_key = prm_next_key(m_scramble_key);
    }
    return filtered(byte);
}

void PrmIo::push_back(int character)
{
    m_pushed_back = character;
    m_pushback_pending = true;
}

// Saturates: a file of more than two thousand million lines keeps its last
// line number rather than overflowing.
void PrmIo::count_line()
{
    if (m_current_line < UNDEFINED_INTEGER)
        ++m_current_line;
}

int PrmIo::next_char()
{
    bool in_comment = false;
    bool separator_seen = false;
    bool newline_seen = false;
    for (;;) {
        const int c = read_char();
        // A separator holding a newline comes before the end of the input, so
        // that a closing parenthesis on the last line is properly separated.
        if (c == END_OF_INPUT)
            return newline_seen ? BLANK : END_OF_INPUT;
        if (c == NEWLINE)
            count_line();
        if (in_comment) {
            // The newline that ends a comment belongs to it: no separator.
            if (c == NEWLINE)
                in_comment = false;
            continue;
        }
        if (c == BLANK) {
            separator_seen = true;
        } else if (c == NEWLINE) {
            separator_seen = true;
            newline_seen = true;
        } else if (c == '!') {
            in_comment = true;
        } else if (separator_seen) {
            push_back(c);
            return BLANK;
        } else {
            return c;
        }
    }
}

bool PrmIo::expect_delimiter(char delimiter)
{
    int c = next_char();
    if (c == BLANK)
        c = next_char();
    if (c != delimiter)
        return false;
    return next_char() == BLANK;
}

// --- Words --------------------------------------------------------------------

bool PrmIo::read_word(char* buffer, const char* what, bool value_for, bool list_end_allowed)
{
    const TracedCall traced(*this, "read_word", __FILE__, __LINE__);
    if (what == 0)
        what = "a word";
    int i = 0;
    bool quoting = false;
    for (;;) {
        const int c = next_char();
        if (c == END_OF_INPUT)
            raise_error("syntax error, end of file %q encountered", handler_name());
        if (c == '"') {
            quoting = !quoting;
            continue;
        }
        if (i == 0) {
            if (c == BLANK && !quoting)
                raise_error("blank found while reading %s,%s", what, position_text(false));
            // Quotes do not make a parenthesis the first character of a word.
            if (c == '(' || c == ')') {
                if (list_end_allowed && c == ')') {
                    buffer[0] = '\0';
                    return true;
                }
                raise_error("two block delimiters in a row while reading %s,%s", what, position_text(false));
            }
        } else if (!quoting) {
            if (c == '(' || c == ')')
                raise_error("%s block delimiter found while reading%s %q,%s", c == '(' ? "start" : "end",
                            value_for ? " value for" : "", what, position_text(false));
            if (c == BLANK) {
                buffer[i] = '\0';
                return false;
            }
        }
        if (i == MAX_WORD) {
            buffer[i] = '\0';
            raise_error("word too long%s, while reading %s, read %q", position_text(false), what, buffer);
        }
        buffer[i++] = static_cast<char>(c);
    }
}

// --- Blocks -------------------------------------------------------------------

MyString PrmIo::read_block_name()
{
    const TracedCall traced(*this, "read_block_name", __FILE__, __LINE__);
    if (!expect_delimiter('('))
        raise_error("initial block delimiter error %s", position_text(false));
    char word[WORD_BUFFER_SIZE];
    read_word(word, "any block name", false, false);
    return MyString(word);
}

int PrmIo::read_block_name(const char* const* names, int count)
{
    const TracedCall traced(*this, "read_block_name", __FILE__, __LINE__);
    // The position and the caller's names are arguments, not part of the
    // format, so that a '%' in a file name or a block name is shown as it is.
    if (!expect_delimiter('('))
        raise_error("initial block delimiter error%s", position_text(false));
    char word[WORD_BUFFER_SIZE];
    read_word(word, "a block name", false, false);
    MyString list;
    for (int i = 0; i < count; ++i) {
        if (names[i] != 0 && strcasecmp(word, names[i]) == 0)
            return i;
        if (i > 0)
            list += ',';
        list += MyString("\"") + (names[i] == 0 ? "" : names[i]) + "\"";
    }
    raise_error("block name read %q doesn't match one of the %d following: %s%s", word, MyString(count), list,
                position_text(false));
}

void PrmIo::start_block_verify(const char* name)
{
    const TracedCall traced(*this, "start_block_verify", __FILE__, __LINE__);
    if (name != 0) {
        if (!expect_delimiter('('))
            raise_error("initial block delimiter error for %q%s", name, position_text(false));
        char word[WORD_BUFFER_SIZE];
        read_word(word, name, false, false);
        if (strcasecmp(word, name) != 0)
            raise_error("read %q instead of %q%s", word, name, position_text(false));
    }
}

void PrmIo::end_block_verify()
{
    const TracedCall traced(*this, "end_block_verify", __FILE__, __LINE__);
    if (!expect_delimiter(')'))
        raise_error("missing '%c' or newline%s", ")", position_text(false));
}

// --- Positions ------------------------------------------------------------------

MyString PrmIo::position_text(bool near)
{
    QB_ASSERT(m_handler != 0);
    if (m_scrambled)
        raise_error("syntax error in file %q", handler_name());
    return MyString(" in file \"") + handler_name() + "\", " + (near ? "near line " : "line ")
           + MyString(m_current_line) + ", pos " + MyString(input_handler()->tell());
}

void PrmIo::store_position()
{
    InputStream* input = input_handler();
    m_stored_position = input->tell();
    m_stored_line = m_current_line;
    m_stored_key = m_scramble_key;
    // A pending character is read again after a restore, so its byte (and the
    // key step it took) belong after the stored position. The end of the data
    // pushed back by open took no byte.
    if (m_pushback_pending && !(m_pushed_back == END_OF_INPUT && input->fail())) {
        --m_stored_position;
        m_stored_key = m_key_before_read;
    }
    m_position_stored = true;
}

void PrmIo::restore_position()
{
    // Going back without a stored position is the caller's mistake; a
    // position that cannot be gone back to (input that cannot tell or seek,
    // such as a pipe) is the input's, and is reported.
    QB_ASSERT(m_position_stored);
    if (m_stored_position < 0 || !input_handler()->seek(m_stored_position, 0))
        raise_error("cannot go back to pos %d in file %q", MyString(m_stored_position), handler_name());
    m_pushback_pending = false;
    m_current_line = m_stored_line;
    m_scramble_key = m_stored_key;
}

MyString resolve_path(const MyString& file_name, const MyString& directory)
{
    if (file_name.size() == 0 || directory.size() == 0 || file_name[0] == '/')
        return file_name;
    return MyString::join_path(directory, file_name);
}
