// Fuzz target of the parameter-file reader: arbitrary bytes, plain or
// scrambled, read by a program of typed reads that the input chooses.
//
// Input layout:
//   byte 0      bit 0 set: the file is written to disk and opened by name
//               (scramble detection, line count, file positions); clear: it
//               is read from memory through the streamed input constructor
//   byte 1      n, the number of operation bytes that follow
//   n bytes     the operations: low five bits the read, high three bits the
//               name it is given (7: none) and its flags
//   the rest    the parameter file
// After the operations every word left is read until the end of the file.
//
// Anything but a clean end or one of the reader's own errors aborts: a
// message of another kind, a read that does not come to an end, or a value
// that the writer writes and the reader reads back differently.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <list>
#include <string>

#include "../prm/PrmErrorTexts.h"
#include "sys/core/Abortable.h"
#include "sys/prm/PrmIo.h"
#include "sys/streams/BufferInputStream.h"
#include "sys/streams/BufferOutputStream.h"
#include "sys/streams/InputStream.h"
#include "sys/streams/OutputStream.h"
#include "sys/streams/StreamProperties.h"

namespace {

const char* const NAMES[] = {"display", "width", "height", "fullscreen", "gamma", "palette", "levels", nullptr};
const char* const LEVELS[] = {"low", "mid", "high"};

[[noreturn]] void finding(const char* what, const std::string& detail)
{
    std::fprintf(stderr, "prm_fuzzer: %s: %s\n", what, detail.c_str());
    std::abort();
}

// The file of the current input in file mode, one per process.
const std::string& scratch_path()
{
    static const std::string path = [] {
        char name[] = "/tmp/prm-fuzz-XXXXXX";
        const int descriptor = mkstemp(name);
        if (descriptor < 0)
            finding("cannot make a scratch file", name);
        close(descriptor);
        std::atexit([] { unlink(scratch_path().c_str()); });
        return std::string(name);
    }();
    return path;
}

InputStream* memory_input(const void* data, std::size_t size)
{
    return new InputStream(new BufferInputStream(data, static_cast<int>(size), true, StreamProperties()));
}

// Reads the line the writer wrote; any error there is a finding, not one of
// the input's errors.
template <typename Read>
void read_back(const std::string& bytes, Read read)
{
    Abortable::CallStack& stack = Abortable::thread_record().stack;
    const int depth = stack.depth();
    InputStream* input = memory_input(bytes.data(), bytes.size());
    try {
        PrmIo reader(input);
        read(reader);
    } catch (const Abortable::Cause& cause) {
        while (stack.depth() > depth)
            stack.pop();
        finding("what the writer wrote does not read back", bytes + ": " + cause.m_message.c_str());
    }
    delete input;
}

// One scalar line written by the writer, as bytes.
template <typename Write>
std::string written_line(Write write)
{
    OutputStream output(new BufferOutputStream(StreamProperties()));
    {
        PrmIo writer(&output, "round trip\n");
        write(writer);
    }
    const BufferOutputStream& buffer = dynamic_cast<const BufferOutputStream&>(output.internal_stream());
    return std::string(buffer.m_data, static_cast<std::size_t>(buffer.m_length));
}

// Words without blanks, quotes, comment signs or parentheses are written
// as they are and must read back unchanged.
bool is_writable(const MyString& word)
{
    if (word.size() == 0)
        return false;
    for (int i = 0; i < word.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(word[i]);
        if (c <= ' ' || c == '"' || c == '!' || c == '(' || c == ')' || (c > 127 && c != 197))
            return false;
    }
    return true;
}

void string_round_trip(PrmIo& prm, const char* name)
{
    const MyString word = prm.read_string(name, true, nullptr);
    if (!is_writable(word))
        return;
    const std::string bytes = written_line([&](PrmIo& writer) { writer.write_scalar("v", word.c_str()); });
    MyString back;
    read_back(bytes, [&](PrmIo& reader) { back = reader.read_string("v", true, nullptr); });
    if (back != word)
        finding("string written and read back differs", std::string(word.c_str()) + " / " + back.c_str());
}

void real_round_trip(PrmIo& prm, const char* name)
{
    const float value = prm.read_real(name, true, PrmIo::UNDEFINED_REAL);
    const std::string bytes = written_line([&](PrmIo& writer) { writer.write_scalar("v", value, 9); });
    float back = 0;
    read_back(bytes, [&](PrmIo& reader) { back = reader.read_real("v", true, PrmIo::UNDEFINED_REAL); });
    if (std::memcmp(&back, &value, sizeof value) != 0)
        finding("real written and read back differs", bytes);
}

void integer_round_trip(PrmIo& prm, const char* name)
{
    const int value = prm.read_integer(name, true, PrmIo::UNDEFINED_INTEGER);
    const std::string bytes = written_line([&](PrmIo& writer) { writer.write_scalar("v", value); });
    int back = 0;
    read_back(bytes, [&](PrmIo& reader) { back = reader.read_integer("v", true, PrmIo::UNDEFINED_INTEGER); });
    if (back != value)
        finding("integer written and read back differs", bytes);
}

void run_operation(PrmIo& prm, std::uint8_t operation, bool& stored)
{
    const int flags = operation >> 5;
    const char* name = NAMES[flags];
    const bool flag = (flags & 1) != 0;
    char word[PrmIo::WORD_BUFFER_SIZE];
    MyString entries[3];
    std::list<MyString> items;
    float real = 0;
    int integer = 0;
    switch (operation & 0x1F) {
    case 0: prm.read_word(word, name, flag, false); break;
    case 1: prm.read_word(word, name, flag, true); break;
    case 2: prm.read_block_name(); break;
    case 3: prm.read_block_name(NAMES, 7); break;
    case 4: prm.start_block_verify(name); break;
    case 5: prm.end_block_verify(); break;
    case 6: prm.read_scalar(word, name, flag); break;
    case 7: prm.read_string(name, flag, (flags & 2) != 0 ? "default" : nullptr); break;
    case 8: prm.read_expanded_string(name, flag, nullptr); break;
    case 9: prm.read_enum(name, LEVELS, 3); break;
    case 10: prm.read_boolean(name); break;
    case 11: prm.read_real(name, flag, 0.5f); break;
    case 12: prm.read_strictly_positive_real(name, flag, PrmIo::UNDEFINED_REAL); break;
    case 13: prm.read_positive_real(name, flag, -1.0f); break;
    case 14: prm.read_integer(name, flag, -1); break;
    case 15: prm.read_positive_integer(name, flag, PrmIo::UNDEFINED_INTEGER); break;
    case 16: prm.read_index(name, flag, 0); break;
    case 17: prm.read_vector(name, entries, 3, true); break;
    case 18: prm.read_vector(name, entries, 1, false); break;
    case 19: prm.read(name, items, PrmIo::UNDEFINED_INTEGER, true); break;
    case 20: prm.read(name, items, 3, false); break;
    case 21: prm >> real; break;
    case 22: prm >> integer; break;
    case 23:
        prm.store_position();
        stored = true;
        break;
    case 24:
        if (stored)
            prm.restore_position();
        break;
    case 25: prm.next_char(); break;
    case 26: prm.expect_delimiter(flag ? ')' : '('); break;
    case 27: prm.position_text(flag); break;
    case 28: prm.read_char(); break;
    case 29: string_round_trip(prm, name); break;
    case 30: real_round_trip(prm, name); break;
    default: integer_round_trip(prm, name); break;
    }
}

void run_program(PrmIo& prm, const std::uint8_t* operations, std::size_t count, std::size_t file_size)
{
    bool stored = false;
    for (std::size_t i = 0; i < count; ++i)
        run_operation(prm, operations[i], stored);
    // Each word takes at least two bytes (it and what ends it), so more words
    // than bytes means a read that goes on for ever.
    char word[PrmIo::WORD_BUFFER_SIZE];
    for (std::size_t words = 0; words <= file_size + 1; ++words)
        prm.read_word(word, "the rest", false, false);
    finding("reading does not come to an end", std::to_string(file_size) + " bytes");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2)
        return 0;
    const bool from_file = (data[0] & 1) != 0;
    const std::size_t count = data[1] < size - 2 ? data[1] : size - 2;
    const std::uint8_t* operations = data + 2;
    const std::uint8_t* file = operations + count;
    const std::size_t file_size = size - 2 - count;

    Abortable::CallStack& stack = Abortable::thread_record().stack;
    InputStream* input = nullptr;
    try {
        if (from_file) {
            std::FILE* out = std::fopen(scratch_path().c_str(), "wb");
            if (out == nullptr || std::fwrite(file, 1, file_size, out) != file_size || std::fclose(out) != 0)
                finding("cannot write the scratch file", scratch_path());
            PrmIo prm(scratch_path().c_str());
            run_program(prm, operations, count, file_size);
        } else {
            input = memory_input(file, file_size);
            PrmIo prm(input);
            run_program(prm, operations, count, file_size);
        }
    } catch (const Abortable::Cause& cause) {
        // A traced method left by the error keeps its entry; without this the
        // call stack would grow with every input.
        while (!stack.empty())
            stack.pop();
        if (!prm_error_texts::is_reader_error(cause.m_message.c_str()))
            finding("not one of the reader's errors", cause.m_message.c_str());
    }
    delete input;
    return 0;
}
