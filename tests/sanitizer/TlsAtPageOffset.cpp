// Leaves a thread alive at exit whose dynamic thread-local block begins 16
// bytes into a page, then returns, so that the exit-time leak check scans
// it. The sanitizer runtime's __tls_get_addr interceptor takes such a block
// for an old glibc's header and makes a range of two unrelated words, which
// crashes the check's thread tracer; the suite's sanitizer environment must
// keep that from happening.
//   vexlor_tls_at_page_offset MODULE
#include <dlfcn.h>
#include <pthread.h>
#include <semaphore.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>

namespace
{

char* (*blockOf)() = nullptr;
sem_t checked;
volatile bool found = false;

void* Touch(void*)
{
    const auto begin = reinterpret_cast<std::uintptr_t>(blockOf());
    if (begin % 4096 == 16)
    {
        found = true;
        sem_post(&checked);
        for (;;)
            pause();
    }
    sem_post(&checked);
    return nullptr;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: %s MODULE\n", argv[0]);
        return 2;
    }
    void* module = dlopen(argv[1], RTLD_NOW);
    if (!module)
    {
        std::fprintf(stderr, "%s\n", dlerror());
        return 2;
    }
    blockOf = reinterpret_cast<char* (*)()>(dlsym(module, "VexlorTlsBlock"));
    if (!blockOf || sem_init(&checked, 0, 0) != 0)
        return 2;
    // Every new thread's block is a fresh allocation (freed ones wait in
    // the quarantine), so the blocks walk through their size class's pages.
    int threads = 0;
    for (; threads < 100000 && !found; ++threads)
    {
        pthread_t thread;
        if (pthread_create(&thread, nullptr, Touch, nullptr) != 0)
            return 2;
        sem_wait(&checked);
        if (found)
            pthread_detach(thread);
        else
            pthread_join(thread, nullptr);
    }
    if (!found)
    {
        std::fprintf(stderr, "no thread-local block began 16 bytes into a page: nothing was checked\n");
        return 3;
    }
    std::printf("a block 16 bytes into a page after %d threads; a crash of LeakSanitizer's tracer after this "
                "line means ASAN_OPTIONS lacks intercept_tls_get_addr=0 (SANITIZER_ENV in the Makefile)\n",
                threads);
    std::fflush(stdout);
    return 0;
}
