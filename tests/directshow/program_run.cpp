#include "program_run.h"

#include "kernel_handle.h"

#include <gtest/gtest.h>

#include <iostream>
#include <vector>

namespace {

// Takes whatever the pipe holds now, without waiting for more.
void ReadAvailable(HANDLE pipe, std::string* text)
{
    DWORD available = 0;
    while (PeekNamedPipe(pipe, nullptr, 0, nullptr, &available, nullptr) && available > 0) {
        char buffer[4096];
        DWORD read = 0;
        const DWORD wanted = available < sizeof(buffer) ? available : static_cast<DWORD>(sizeof(buffer));
        if (!ReadFile(pipe, buffer, wanted, &read, nullptr) || read == 0) {
            return;
        }
        text->append(buffer, read);
    }
}

// Keeps this process's own standard handles (CTest's pipes) out of the
// program and of everything it starts: a helper that Wine starts along the way
// and that lives on would otherwise hold them and keep CTest waiting.
void KeepOwnStandardHandlesFromChildren()
{
    for (DWORD which : {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE}) {
        const HANDLE handle = GetStdHandle(which);
        if (handle != nullptr && handle != INVALID_HANDLE_VALUE) {
            SetHandleInformation(handle, HANDLE_FLAG_INHERIT, 0);
        }
    }
}

// CreateProcessW, tried again when Wine gives ERROR_INTERNAL_ERROR: Wine's
// answer when the new process ended before its start-up was done, before any
// of the program's code ran, which a loaded machine makes happen now and then.
bool StartProcess(const std::wstring& commandLine, STARTUPINFOW* startup, PROCESS_INFORMATION* process)
{
    const int attempts = 3;
    for (int attempt = 1;; ++attempt) {
        std::vector<wchar_t> mutableCommandLine(commandLine.begin(), commandLine.end());
        mutableCommandLine.push_back(L'\0');
        if (CreateProcessW(nullptr, mutableCommandLine.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW,
                           nullptr, nullptr, startup, process)) {
            return true;
        }
        if (GetLastError() != ERROR_INTERNAL_ERROR || attempt == attempts) {
            return false;
        }
        std::cerr << "Wine could not start the program (ERROR_INTERNAL_ERROR), attempt " << attempt << " of "
                  << attempts << "; trying again\n";
    }
}

} // namespace

std::wstring Quoted(const std::wstring& argument)
{
    return L"\"" + argument + L"\"";
}

ProgramResult RunProgram(const std::wstring& commandLine, DWORD timeoutMilliseconds)
{
    ProgramResult result;
    KeepOwnStandardHandlesFromChildren();
    SECURITY_ATTRIBUTES inheritable = {sizeof(inheritable), nullptr, TRUE};
    KernelHandle outputRead, outputWrite, errorRead, errorWrite, input;
    if (!CreatePipe(outputRead.Receive(), outputWrite.Receive(), &inheritable, 0) ||
        !CreatePipe(errorRead.Receive(), errorWrite.Receive(), &inheritable, 0)) {
        ADD_FAILURE() << "cannot create pipes, error " << GetLastError();
        return result;
    }
    SetHandleInformation(outputRead.Get(), HANDLE_FLAG_INHERIT, 0);
    SetHandleInformation(errorRead.Get(), HANDLE_FLAG_INHERIT, 0);
    *input.Receive() = CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inheritable,
                                   OPEN_EXISTING, 0, nullptr);

    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = input.Get();
    startup.hStdOutput = outputWrite.Get();
    startup.hStdError = errorWrite.Get();
    PROCESS_INFORMATION process = {};
    if (!StartProcess(commandLine, &startup, &process)) {
        ADD_FAILURE() << "cannot start the program, error " << GetLastError();
        return result;
    }
    KernelHandle processHandle, threadHandle;
    *processHandle.Receive() = process.hProcess;
    *threadHandle.Receive() = process.hThread;
    outputWrite.Close();
    errorWrite.Close();

    // The pipes are drained while the program runs and once more after it
    // ends; their end is not waited for, because processes that Wine starts on
    // the program's behalf (explorer.exe for its desktop) inherit them and live on.
    const ULONGLONG deadline = GetTickCount64() + timeoutMilliseconds;
    for (;;) {
        const DWORD waited = WaitForSingleObject(processHandle.Get(), 10);
        ReadAvailable(outputRead.Get(), &result.standardOutput);
        ReadAvailable(errorRead.Get(), &result.standardError);
        if (waited == WAIT_OBJECT_0) {
            break;
        }
        if (GetTickCount64() > deadline) {
            ADD_FAILURE() << "the program did not end within " << timeoutMilliseconds << " ms";
            TerminateProcess(processHandle.Get(), 1);
            WaitForSingleObject(processHandle.Get(), INFINITE);
            break;
        }
    }
    GetExitCodeProcess(processHandle.Get(), &result.exitCode);
    return result;
}

std::wstring WindowsPathOfBuildFile(const char* unixPath)
{
    std::wstring path = L"Z:";
    for (const char* c = unixPath; *c != '\0'; ++c) {
        path += *c == '/' ? L'\\' : static_cast<wchar_t>(static_cast<unsigned char>(*c));
    }
    return path;
}
