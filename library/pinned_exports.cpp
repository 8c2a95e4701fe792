// Every export keeps the library loaded while its call runs. A load, a
// registration or an acknowledgement runs the host's handlers in the middle
// of a call, and a host may free the library from one of them (a timer that
// fires while a load processes messages, say): without a reference of the
// call's own, the code the call returns into would be unmapped under it.
//
// Each export is a thunk, Pinned<name>@<bytes>, that takes a reference on
// the module (GetModuleHandleExW by an address inside it), runs the
// function, and hands the release to code outside the module: the library's
// last reference may be that one, and whatever runs after it must not be
// the library's. The thunk returns by jumping into FreeLibrary with a return
// address of InterlockedExchange in kernel32, whose return address is the
// host's: FreeLibrary(module), then InterlockedExchange(&word, result),
// which answers the word's old value, the result, and cleans the host's
// arguments off the stack as the export's stdcall return would. Nothing is
// left behind: no stub to allocate, nor to free from code that returns
// through it. (FreeLibraryAndExitThread ends the thread, and
// FreeLibraryWhenCallbackReturns is for thread-pool callbacks: neither fits
// a call from the host's user-interface thread, whose windows the unload
// must destroy on that thread.)
//
// The unload itself, DLL_PROCESS_DETACH, then runs on the host's thread
// inside that FreeLibrary, with none of the library's code below it.
#include <windows.h>

#include <cstdint>

#include "gif_callback_list.h"

extern "C" {

// What the thunks jump to, from kernel32; null until the first call.
void* GifstageFreeLibrary = nullptr;
void* GifstageInterlockedExchange = nullptr;

// The module with one more reference, or null when it cannot be taken (the
// call then runs without one, as it would without the thunk).
HMODULE GifstagePinModule() {
  if (GifstageFreeLibrary == nullptr || GifstageInterlockedExchange == nullptr) {
    HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
    if (kernel == nullptr) return nullptr;
    GifstageFreeLibrary = reinterpret_cast<void*>(GetProcAddress(kernel, "FreeLibrary"));
    GifstageInterlockedExchange = reinterpret_cast<void*>(GetProcAddress(kernel, "InterlockedExchange"));
    if (GifstageFreeLibrary == nullptr || GifstageInterlockedExchange == nullptr) return nullptr;
  }
  HMODULE self = nullptr;
  if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS, reinterpret_cast<LPCWSTR>(&GifstagePinModule),
                          &self))
    return nullptr;
  return self;
}

}  // extern "C"

// GifstagePinnedCall: %eax the function (stdcall), %edx the bytes of its
// arguments; (%esp) the host's return address, the arguments above it.
// GifstagePinnedCallback: the same for callback %ecx's export, whose
// function is GifNotify(%ecx, record, code).
//
// Its frame: -4(%ebp) the module, -8 the function, -12 the bytes, -16 the
// callback's number plus one (0 for none). The arguments are pushed again
// for the function, the callback's number before them. Then, with E the
// stack pointer the host expects after its call (8 + bytes above %ebp),
// the five words below E are written, all above the stack pointer:
//   E-20  InterlockedExchange   FreeLibrary's return address
//   E-16  the module            FreeLibrary's argument
//   E-12  the host's return     InterlockedExchange's return address
//   E-8   E-4                   its Target
//   E-4   the result            its Value, and the word it answers
// Registers the host keeps: %ebx, %esi and %edi are never touched (the
// function, FreeLibrary and InterlockedExchange keep them too); %ebp is the
// host's again before the jump.
asm(R"(
    .text
    .p2align 4
_GifstagePinnedCallback:
    pushl %ebp
    movl %esp, %ebp
    subl $16, %esp
    incl %ecx
    movl %ecx, -16(%ebp)
    movl $_GifNotify@12, %eax
    movl $8, %edx
    jmp 0f
    .p2align 4
_GifstagePinnedCall:
    pushl %ebp
    movl %esp, %ebp
    subl $16, %esp
    movl $0, -16(%ebp)
0:  movl %eax, -8(%ebp)
    movl %edx, -12(%ebp)
    call _GifstagePinModule
    movl %eax, -4(%ebp)
    movl -12(%ebp), %ecx
    shrl $2, %ecx
1:  testl %ecx, %ecx
    jz 2f
    pushl 4(%ebp,%ecx,4)
    decl %ecx
    jmp 1b
2:  movl -16(%ebp), %ecx
    testl %ecx, %ecx
    jz 4f
    decl %ecx
    pushl %ecx
4:  call *-8(%ebp)
    movl -4(%ebp), %ecx
    movl -12(%ebp), %edx
    leal 8(%ebp,%edx), %edx
    pushl 4(%ebp)
    pushl (%ebp)
    testl %ecx, %ecx
    jz 3f
    movl %eax, -4(%edx)
    leal -4(%edx), %eax
    movl %eax, -8(%edx)
    movl 4(%esp), %eax
    movl %eax, -12(%edx)
    movl %ecx, -16(%edx)
    movl _GifstageInterlockedExchange, %eax
    movl %eax, -20(%edx)
    popl %ebp
    leal -20(%edx), %esp
    jmp *_GifstageFreeLibrary
3:  movl 4(%esp), %ecx
    movl %ecx, -4(%edx)
    popl %ebp
    leal -4(%edx), %esp
    ret
)");

// The thunk of the stdcall function name taking bytes of arguments.
#define GIFSTAGE_PINNED(name, bytes)                                                          \
  asm(".text\n.globl _Pinned" #name "@" #bytes "\n.p2align 2\n_Pinned" #name "@" #bytes ":\n" \
      "    movl $_" #name "@" #bytes ", %eax\n    movl $" #bytes ", %edx\n    jmp _GifstagePinnedCall\n");
// The thunk of callback n's export, GifNotifications<n>.
#define GIFSTAGE_PINNED_GIF_CALLBACK(n)                                                              \
  asm(".text\n.globl _PinnedGifNotifications" #n "@8\n_PinnedGifNotifications" #n "@8:\n    movl $" #n \
      " - 1, %ecx\n    jmp _GifstagePinnedCallback\n");

GIFSTAGE_PINNED(ObjNotifications, 8)
GIFSTAGE_PINNED(AnimatedGifExists, 0)
GIFSTAGE_PINNED(EraseAnimatedGif, 0)
GIFSTAGE_PINNED(DisplayAnimatedGif, 20)
GIFSTAGE_PINNED(ShowGif, 20)
GIFSTAGE_PINNED(EraseGif, 4)
GIFSTAGE_PINNED(GifExists, 4)
GIFSTAGE_PINNED(PauseGif, 4)
GIFSTAGE_PINNED(ResumeGif, 4)
GIFSTAGE_PINNED(ShowGifFrame, 8)
GIFSTAGE_PINNED(GifFrame, 4)
GIFSTAGE_PINNED(GifFrameCount, 4)
GIFSTAGE_PINNED(MoveGif, 12)
GIFSTAGE_FOR_EACH_GIF_CALLBACK(GIFSTAGE_PINNED_GIF_CALLBACK)
