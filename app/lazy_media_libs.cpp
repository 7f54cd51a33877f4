// The video decoder and SDL libraries are loaded at their first call instead
// of at exec. Together they pull in about ninety further libraries (every
// codec of the system's build), whose loading took longer than the rest of
// the program's start-up; the main window needs none of them.
//
// Each function the program calls is defined here as a small stub with the
// library's own name: the first call loads the library, looks the function up
// and jumps to it with the caller's registers untouched; later calls jump
// straight through the stored address. The program is linked with
// --as-needed, so the libraries no longer appear among its start-up
// dependencies (tests/app checks that).
#include <dlfcn.h>
#include <libavcodec/version_major.h>
#include <libavutil/version.h>
#include <libswscale/version_major.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <mutex>

#define ZEB_STR2(x) #x
#define ZEB_STR(x) ZEB_STR2(x)

// (library index, function name); the indexes are those of kLibraries below.
#define ZEB_LAZY_FUNCTIONS(X)                                                                                      \
  X(0, avcodec_alloc_context3) X(0, avcodec_find_decoder) X(0, avcodec_flush_buffers) X(0, avcodec_free_context)   \
  X(0, avcodec_open2) X(0, avcodec_receive_frame) X(0, avcodec_send_packet) X(0, av_packet_alloc)                  \
  X(0, av_packet_free) X(1, av_buffer_create) X(1, av_buffer_unref) X(1, av_frame_alloc) X(1, av_frame_free)       \
  X(1, av_frame_unref) X(1, av_log_set_level) X(2, sws_freeContext) X(2, sws_getCachedContext) X(2, sws_scale)    \
  X(3, SDL_AddEventWatch)                                                                                          \
  X(3, SDL_CreateRenderer) X(3, SDL_CreateTexture) X(3, SDL_CreateTextureFromSurface) X(3, SDL_CreateWindow)       \
  X(3, SDL_CreateWindowFrom) X(3, SDL_DestroyRenderer) X(3, SDL_DestroyTexture) X(3, SDL_DestroyWindow)            \
  X(3, SDL_FlushEvents) X(3, SDL_FreeSurface) X(3, SDL_GetError) X(3, SDL_GetHint) X(3, SDL_GetNumRenderDrivers)   \
  X(3, SDL_GetRenderDriverInfo) X(3, SDL_GetRendererInfo) X(3, SDL_GetRendererOutputSize) X(3, SDL_GetWindowSize)  \
  X(3, SDL_InitSubSystem) X(3, SDL_LoadBMP_RW) X(3, SDL_PumpEvents) X(3, SDL_QueryTexture) X(3, SDL_Quit)          \
  X(3, SDL_RWFromConstMem) X(3, SDL_RWFromFile) X(3, SDL_RenderClear) X(3, SDL_RenderCopy) X(3, SDL_RenderPresent)                          \
  X(3, SDL_RenderReadPixels) X(3, SDL_RenderSetScale) X(3, SDL_SetHint) X(3, SDL_SetRenderDrawColor)               \
  X(3, SDL_SetWindowSize) X(3, SDL_UpdateYUVTexture) X(3, SDL_WasInit) X(3, SDL_GetWindowWMInfo)                 \
  X(3, SDL_ConvertPixels) X(3, SDL_ConvertSurfaceFormat) X(3, SDL_CreateRGBSurfaceWithFormat)                     \
  X(3, SDL_CreateRGBSurfaceWithFormatFrom)                                                                         \
  X(3, SDL_SetSurfaceBlendMode) X(3, SDL_UpperBlitScaled) X(3, SDL_SetWindowResizable)                           \
  X(3, SDL_GetYUVConversionModeForResolution)                                                                      \
  X(4, XCreateGC) X(4, XFreeGC) X(4, XGetWindowAttributes) X(4, XSetErrorHandler) X(4, XSetIOErrorHandler)        \
  X(4, XSync)                                                                                                      \
  X(5, XShmAttach) X(5, XShmCreateImage) X(5, XShmDetach) X(5, XShmPutImage) X(5, XShmQueryExtension)

namespace {

constexpr const char* kLibraries[] = {
    "libavcodec.so." ZEB_STR(LIBAVCODEC_VERSION_MAJOR),
    "libavutil.so." ZEB_STR(LIBAVUTIL_VERSION_MAJOR),
    "libswscale.so." ZEB_STR(LIBSWSCALE_VERSION_MAJOR),
    "libSDL2-2.0.so.0",
    // The live views' own X images (SDL has loaded both by the time a view is
    // made) and the lost-display handler (the toolkit has loaded Xlib by then).
    "libX11.so.6",
    "libXext.so.6",
};

enum : unsigned {
#define ZEB_LAZY_INDEX(lib, name) kIndex_##name,
  ZEB_LAZY_FUNCTIONS(ZEB_LAZY_INDEX) kFunctionCount
#undef ZEB_LAZY_INDEX
};

struct Entry {
  unsigned library;
  const char* name;
};
constexpr Entry kEntries[] = {
#define ZEB_LAZY_ENTRY(lib, name) {lib, #name},
    ZEB_LAZY_FUNCTIONS(ZEB_LAZY_ENTRY)
#undef ZEB_LAZY_ENTRY
};

}  // namespace

// Read by the stubs (one 8-byte load each); written once under the mutex.
extern "C" [[gnu::visibility("hidden")]] std::atomic<void*> zeb_lazy_addresses[kFunctionCount];
std::atomic<void*> zeb_lazy_addresses[kFunctionCount];

extern "C" [[gnu::visibility("hidden")]] void* zeb_lazy_resolve(unsigned index) {
  static std::mutex mutex;
  static void* handles[std::size(kLibraries)] = {};
  std::lock_guard lock(mutex);
  if (void* known = zeb_lazy_addresses[index].load(std::memory_order_acquire)) return known;
  const Entry& e = kEntries[index];
  void*& handle = handles[e.library];
  if (!handle) handle = dlopen(kLibraries[e.library], RTLD_NOW | RTLD_GLOBAL);
  void* address = handle ? dlsym(handle, e.name) : nullptr;
  if (!address) {
    // As when the library is missing at exec: the program cannot go on.
    std::fprintf(stderr, "zeb: %s from %s cannot be loaded: %s\n", e.name, kLibraries[e.library], dlerror());
    std::abort();
  }
  zeb_lazy_addresses[index].store(address, std::memory_order_release);
  return address;
}

// The stubs. Argument registers (integer, vector and %al of a variadic call)
// are kept across the first call's look-up; the stack is as the caller left
// it, so the function sees its arguments as if called directly.
asm(R"(
    .text
    .p2align 4
    .type zeb_lazy_common, @function
zeb_lazy_common:
    pushq %rbp
    movq %rsp, %rbp
    subq $192, %rsp
    andq $-16, %rsp
    movq %rdi, 0(%rsp)
    movq %rsi, 8(%rsp)
    movq %rdx, 16(%rsp)
    movq %rcx, 24(%rsp)
    movq %r8, 32(%rsp)
    movq %r9, 40(%rsp)
    movq %rax, 48(%rsp)
    movdqa %xmm0, 64(%rsp)
    movdqa %xmm1, 80(%rsp)
    movdqa %xmm2, 96(%rsp)
    movdqa %xmm3, 112(%rsp)
    movdqa %xmm4, 128(%rsp)
    movdqa %xmm5, 144(%rsp)
    movdqa %xmm6, 160(%rsp)
    movdqa %xmm7, 176(%rsp)
    movl %r11d, %edi
    call zeb_lazy_resolve
    movq %rax, %r11
    movq 0(%rsp), %rdi
    movq 8(%rsp), %rsi
    movq 16(%rsp), %rdx
    movq 24(%rsp), %rcx
    movq 32(%rsp), %r8
    movq 40(%rsp), %r9
    movq 48(%rsp), %rax
    movdqa 64(%rsp), %xmm0
    movdqa 80(%rsp), %xmm1
    movdqa 96(%rsp), %xmm2
    movdqa 112(%rsp), %xmm3
    movdqa 128(%rsp), %xmm4
    movdqa 144(%rsp), %xmm5
    movdqa 160(%rsp), %xmm6
    movdqa 176(%rsp), %xmm7
    movq %rbp, %rsp
    popq %rbp
    jmpq *%r11
    .size zeb_lazy_common, .-zeb_lazy_common
)");

// One stub per function: with its address known it jumps there; else it
// passes its index to the common path above.
#define ZEB_LAZY_STUB(lib, name)                                          \
  asm volatile(".pushsection .text\n"                                     \
               ".p2align 4\n"                                             \
               ".globl " #name "\n"                                       \
               ".type " #name ", @function\n" #name ":\n"                 \
               "  movq zeb_lazy_addresses+8*%c0(%%rip), %%r11\n"          \
               "  testq %%r11, %%r11\n"                                   \
               "  jz 1f\n"                                                \
               "  jmpq *%%r11\n"                                          \
               "1:\n"                                                     \
               "  movl %0, %%r11d\n"                                      \
               "  jmp zeb_lazy_common\n"                                  \
               ".size " #name ", .-" #name "\n"                           \
               ".popsection\n" ::"i"(kIndex_##name));

[[gnu::used]] static void DefineLazyStubs() { ZEB_LAZY_FUNCTIONS(ZEB_LAZY_STUB) }
