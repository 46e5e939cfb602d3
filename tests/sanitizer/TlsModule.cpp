// A loaded library's thread-local block, as a driver's or a toolkit's is:
// each thread's copy is allocated when the thread first touches it.
extern "C" {
__thread char vexlorTlsBlock[8];
}

extern "C" char* VexlorTlsBlock()
{
    vexlorTlsBlock[0] = 1;
    return vexlorTlsBlock;
}
