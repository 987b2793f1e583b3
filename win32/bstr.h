// An owned BSTR, freed with SysFreeString when its owner goes away unless it
// was handed to a caller with Detach().
#pragma once

#include <windows.h>
#include <oleauto.h>

class Bstr {
public:
    Bstr() = default;
    // Adopts `text` (which may be null), as SysAllocString* returned it.
    explicit Bstr(BSTR text) : text_(text) {}
    ~Bstr() { SysFreeString(text_); }
    Bstr(const Bstr&) = delete;
    Bstr& operator=(const Bstr&) = delete;

    BSTR Get() const { return text_; }
    // Length in characters, without the terminator; 0 when empty.
    UINT Length() const { return SysStringLen(text_); }

    // For functions that return a new BSTR through a BSTR*: the current one is
    // freed first.
    BSTR* Receive()
    {
        SysFreeString(text_);
        text_ = nullptr;
        return &text_;
    }
    // Gives up the string without freeing it: the caller owns it now.
    BSTR Detach()
    {
        BSTR text = text_;
        text_ = nullptr;
        return text;
    }

private:
    BSTR text_ = nullptr;
};
