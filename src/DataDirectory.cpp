// DataDirectory: the search for the data set. Main thread, start-up; no locking.
#include "DataDirectory.h"

#include <cstring>
#include <memory>

#include "sys/core/SystemCalls.h"
#include "sys/core/TracedCall.h"
#include "sys/util/FilePath.h"

namespace {

// The working directory as the system names it; empty when it cannot be read.
MyString currentDirectory()
{
    MyString directory;
    return current_directory(directory) ? directory : MyString();
}

// The first line of the directory's marker; empty when there is none or it is
// not a regular file (a pipe of that name is never opened).
MyString markerLine(const MyString& directory)
{
    // A line a little longer than this format's is enough to tell them apart.
    const int room = static_cast<int>(std::strlen(DataDirectory::MARKER_TEXT)) + 64;
    int count = 0;
    const std::unique_ptr<char[]> text(
        FilePath(MyString::join_path(directory, DataDirectory::MARKER)).read_contents(count, room));
    if (count <= 0)
        return MyString();
    const char* end = static_cast<const char*>(std::memchr(text.get(), '\n', static_cast<size_t>(count)));
    return MyString(text.get(), end != nullptr ? static_cast<int>(end - text.get()) : count);
}

}  // namespace

DataDirectory::DataDirectory() : Abortable("") {}

const MyString& DataDirectory::class_name() const
{
    static const MyString name("DataDirectory");
    return name;
}

bool DataDirectory::holdsDataSet(const MyString& directory)
{
    const MyString line = markerLine(directory);
    if (line == MARKER_TEXT)
        return true;
    if (line.size() > 0)
        warning("passed over %q: its data set marker reads %q, this program reads %q", directory, line, MARKER_TEXT);
    return false;
}

MyVector<MyString> DataDirectory::candidates(const MyString& executable)
{
    const MyString beside = MyString::directory_part(MyString::absolute_path(executable));
    MyVector<MyString> places;
    places.push_back(MyString::join_path(beside, "data"));
    places.push_back(MyString::join_path(beside, "../share/quillbright"));
    places.push_back(MyString::join_path(beside, "../share/games/quillbright"));
    return places;
}

void DataDirectory::changeToDataSet()
{
    const TracedCall traced(*this, "changeToDataSet", __FILE__, __LINE__);
    // An executable that cannot be found leaves only the working directory
    // to look in.
    changeToDataSet(executable_path());
}

MyString DataDirectory::changeToDataSet(const MyString& executable)
{
    const TracedCall traced(*this, "changeToDataSet", __FILE__, __LINE__);
    bool found = holdsDataSet(".");
    const MyVector<MyString> places = executable.size() > 0 ? candidates(executable) : MyVector<MyString>();
    for (int i = 0; !found && i < static_cast<int>(places.size()); ++i)
        found = holdsDataSet(places[i]) && change_directory(places[i]);
    const MyString here = currentDirectory();
    if (found) {
        trace("data set in %q", here);
        return here;
    }
    // The loaders go on to report the first file missing; this says where the
    // set was looked for, in order, so that the user knows where it belongs.
    // Each place is an argument of its own, quoted as every path is; there
    // are three candidates.
    const int count = static_cast<int>(places.size());
    MyString format = "no data set (a folder holding %q) in %q";
    for (int i = 0; i < count; ++i)
        format += i + 1 < count ? ", %q" : " nor %q";
    const auto place = [&places, count](int i) { return i < count ? places[i] : MyString(); };
    warning(format, MARKER, here, place(0), place(1), place(2));
    return MyString();
}
