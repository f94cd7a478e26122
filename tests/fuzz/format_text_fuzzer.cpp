// Fuzz target for the text form of stream properties. Any text is either
// refused with one of the form's own messages, or it sets valid properties
// whose text form reads back to the very same properties and text. Anything
// else (another exception, a crash, a sanitizer report, a text that does not
// read back) ends the run with abort().
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "sys/core/Abortable.h"
#include "sys/streams/StreamProperties.h"

namespace {

const char* const kRefusals[] = {
    "Enumerate value ",          "Illegal blocksize for format ", "Illegal byteskip information for format ",
    "Blocksize cannot be < 1, ", "Byteskip cannot be < 0, ",
};

[[noreturn]] void finding(const char* what, const MyString& text)
{
    std::fprintf(stderr, "format_text finding: %s for \"%s\"\n", what, text.c_str());
    std::abort();
}

bool same_properties(const StreamProperties& a, const StreamProperties& b)
{
    return a.data_format() == b.data_format() && a.byte_order() == b.byte_order() && a.block_size() == b.block_size()
           && a.byte_skip() == b.byte_skip() && a.element_size() == b.element_size();
}

bool valid(const StreamProperties& p)
{
    return p.element_size() != 0 && p.byte_order() >= 1 && p.byte_order() <= 3 && p.block_size() >= 1
           && p.byte_skip() >= 0;
}

// Catches what the properties raise as a handler would, so that the entries
// the exception leaves on the call stack are removed after every input.
class Probe : public Abortable {
public:
    Probe() : Abortable("format_text") {}
    const MyString& class_name() const override
    {
        static const MyString name("Probe");
        return name;
    }

    void run(const MyString& text)
    {
        enter("run", __FILE__, __LINE__);
        try {
            check(text);
        } catch (const Abortable::Cause& cause) {
            unwind_stack();
            bool known = false;
            for (const char* refusal : kRefusals)
                known = known || std::strncmp(cause.m_message.c_str(), refusal, std::strlen(refusal)) == 0;
            if (!known)
                finding(cause.what(), text);
        }
        leave(__FILE__, __LINE__);
    }

private:
    static void check(const MyString& text)
    {
        StreamProperties read;
        read.set_format_text(text);
        if (!valid(read))
            finding("accepted properties that are not valid", text);
        const MyString written = read.format_text();
        StreamProperties back;
        back.set_format_text(written);
        if (!same_properties(read, back))
            finding("text form does not read back", text);
        if (back.format_text() != written)
            finding("text form changes when read back", text);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // A MyString is NUL-terminated text: the input ends at its first NUL.
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    Probe probe;
    probe.run(MyString(bytes.c_str()));
    return 0;
}
