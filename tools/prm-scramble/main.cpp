// prm-scramble: writes the scrambled form of a plain parameter file, or with
// --plain the plain form of a scrambled one, so that scrambled files can be
// made, read back and edited.
//     prm-scramble [--plain] IN OUT
// Exits 0 when OUT was written; otherwise reports the error on stderr and
// exits 1 (OUT is not touched when IN cannot be read or converted).
#include <cstring>

#include "sys/core/Abortable.h"
#include "sys/prm/PrmIoScramble.h"
#include "sys/util/FilePath.h"

namespace {

class PrmScramble : public Abortable {
public:
    PrmScramble() : Abortable("prm-scramble") {}

    const MyString& class_name() const override
    {
        static const MyString name("PrmScramble");
        return name;
    }

    void run(int argc, char** argv)
    {
        enter("run", __FILE__, __LINE__);
        const bool to_plain = argc == 4 && std::strcmp(argv[1], "--plain") == 0;
        if (argc != (to_plain ? 4 : 3) || (!to_plain && argv[1][0] == '-'))
            raise_error("usage: prm-scramble [--plain] IN OUT");
        const MyString in(argv[argc - 2]);
        const MyString out(argv[argc - 1]);
        const MyVector<unsigned char> source = read_file(in);
        MyVector<unsigned char> result;
        if (to_plain) {
            if (!prm_unscramble(source, result))
                raise_error("%q is not a scrambled parameter file", in);
        } else {
            if (!source.empty() && source[0] == PRM_SCRAMBLE_MARKER)
                raise_error("%q is scrambled already", in);
            const long long refused = prm_scramble(source, result);
            if (refused >= 0)
                raise_error("%q holds the byte 197 at offset %d, which has no scrambled form", in,
                            MyString(static_cast<long>(refused)));
        }
        const int size = static_cast<int>(result.size());
        if (FilePath(out).write_contents(size, reinterpret_cast<const char*>(result.data())) != size)
            raise_error("cannot write %q, %s", out, system_error_text());
        leave(__FILE__, __LINE__);
    }

private:
    MyVector<unsigned char> read_file(const MyString& path)
    {
        const FilePath file(path);
        const int expected = file.size();
        int count = 0;
        char* bytes = file.read_contents(count, 0);
        // Null with count 0 is an empty file; anything short of the file's
        // size is a file that could not be read.
        if (expected < 0 || count != expected) {
            delete[] bytes;
            raise_error("cannot read %q", path);
        }
        MyVector<unsigned char> contents(bytes, bytes + count);
        delete[] bytes;
        return contents;
    }
};

}  // namespace

int main(int argc, char** argv)
{
    PrmScramble tool;
    try {
        tool.run(argc, argv);
    } catch (const Abortable::Cause& cause) {
        tool.handle_error(cause, false);
        return 1;
    }
    return 0;
}
