// WideText: UTF-8 texts to and from the wide characters (UTF-16) of the
// Windows system calls, for the Windows side of the program's edges only
// (SystemCallsWindows.cpp and the other Windows platform files). Any thread.
#ifndef QB_SYS_CORE_WIDETEXT_H
#define QB_SYS_CORE_WIDETEXT_H

#include <string>

#include "sys/core/MyString.h"

// The UTF-16 form of a UTF-8 text; a byte that is not part of valid UTF-8
// becomes U+FFFD, as the system's converter has it.
std::wstring wide_text(const char* text);
std::wstring wide_text(const MyString& text);
// The UTF-8 form of a wide text; an unpaired surrogate becomes U+FFFD.
MyString utf8_text(const wchar_t* text);
MyString utf8_text(const wchar_t* text, int length);

#endif
