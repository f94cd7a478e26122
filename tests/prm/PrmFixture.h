// Fixtures of the parameter-file tests: files written from raw strings into a
// temporary directory, memory streams, and the capture of raised errors.
#ifndef QB_TESTS_PRM_PRMFIXTURE_H
#define QB_TESTS_PRM_PRMFIXTURE_H

#include <functional>
#include <list>
#include <string>
#include <vector>

#include "prm/PrmExample.h"
#include "support/RaisedCause.h"
#include "support/TempDir.h"
#include "sys/prm/PrmIo.h"
#include "sys/prm/PrmIoScramble.h"
#include "sys/streams/BufferInputStream.h"
#include "sys/streams/BufferOutputStream.h"
#include "sys/streams/InputStream.h"
#include "sys/streams/OutputStream.h"
#include "sys/streams/StreamProperties.h"

// The calls that lay out the example file.
inline void write_example(PrmIo& prm)
{
    prm.write_block_start("display");
    prm.write_scalar("width", 704);
    prm.write_scalar("height", 480);
    prm.write_scalar("fullscreen", false);
    prm.write_scalar("gamma", 1.5f, 3);
    prm.write_scalar("palette", static_cast<const char*>(nullptr));
    prm.write_block_end();
    prm << "( levels " << 1 << " " << 2 << " " << 3 << " )\n";
}

struct ExampleValues {
    int width = 0;
    int height = 0;
    bool fullscreen = true;
    float gamma = 0;
    std::string palette;
    std::list<MyString> levels;
};

// The example read back with the typed reads, each with its range check.
inline ExampleValues read_example(PrmIo& prm)
{
    ExampleValues values;
    prm.start_block_verify("display");
    values.width = prm.read_index("width", false, 0);
    values.height = prm.read_positive_integer("height", false, 0);
    values.fullscreen = prm.read_boolean("fullscreen");
    values.gamma = prm.read_strictly_positive_real("gamma", false, 0);
    values.palette = prm.read_string("palette", true, "default").c_str();
    prm.end_block_verify();
    prm.read("levels", values.levels, 3, false);
    return values;
}

// The message of the error the action raised, or "(no error)"; the
// call-stack entries the error left are dropped, so the next case starts from
// the same stack.
inline std::string error_of(const std::function<void()>& action)
{
    const RaisedCause error = catch_cause(action);
    return error.raised ? error.message : "(no error)";
}

// Every "{file}" of the text replaced by the path.
inline std::string with_file(std::string text, const std::string& path)
{
    const std::string mark = "{file}";
    for (std::size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + path.size()))
        text.replace(at, mark.size(), path);
    return text;
}

inline std::vector<unsigned char> bytes_of(const std::string& text)
{
    return std::vector<unsigned char>(text.begin(), text.end());
}

// The scrambled form as prm-scramble writes it.
inline std::string scrambled(const std::string& plain)
{
    MyVector<unsigned char> in(plain.begin(), plain.end());
    MyVector<unsigned char> out;
    if (prm_scramble(in, out) >= 0)
        return "(not scramblable)";
    return std::string(out.begin(), out.end());
}

// An input front end over a copy of the bytes.
inline InputStream* memory_input(const std::string& bytes)
{
    return new InputStream(
        new BufferInputStream(bytes.data(), static_cast<int>(bytes.size()), true, StreamProperties()));
}

// The bytes collected by an output front end over a BufferOutputStream.
inline std::string collected(OutputStream& output)
{
    const BufferOutputStream& buffer = dynamic_cast<const BufferOutputStream&>(output.internal_stream());
    return std::string(reinterpret_cast<const char*>(buffer.m_data), static_cast<std::size_t>(buffer.m_length));
}

#endif
