// WideText: the conversions, through the system's own converters. Any thread.
#include "sys/core/WideText.h"

#include <windows.h>

#include <cstring>
#include <cwchar>
#include <vector>

// Converts text in two passes: the system's converter first measures the result, then fills a
// buffer of exactly that size. The other overloads lead to the two that take or compute a length.
std::wstring wide_text(const char* text)
{
    const int length = static_cast<int>(std::strlen(text));
    if (length == 0)
        return std::wstring();
    const int needed = MultiByteToWideChar(CP_UTF8, 0, text, length, nullptr, 0);
    std::wstring wide(static_cast<size_t>(needed), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text, length, &wide[0], needed);
    return wide;
}

std::wstring wide_text(const MyString& text)
{
    return wide_text(text.c_str());
}

MyString utf8_text(const wchar_t* text, int length)
{
    // The converter rejects a length of 0 and reads -1 as NUL-terminated, so neither may reach it.
    if (length <= 0)
        return MyString();
    const int needed = WideCharToMultiByte(CP_UTF8, 0, text, length, nullptr, 0, nullptr, nullptr);
    std::vector<char> bytes(static_cast<size_t>(needed));
    WideCharToMultiByte(CP_UTF8, 0, text, length, bytes.data(), needed, nullptr, nullptr);
    return MyString(bytes.data(), needed);
}

MyString utf8_text(const wchar_t* text)
{
    return utf8_text(text, static_cast<int>(std::wcslen(text)));
}
