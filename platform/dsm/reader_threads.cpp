// Backends that read the device in a thread of their own make that thread
// cancellable at any instant and cancel it when a frame ends (its last
// sane_read, an error, or sane_cancel). A thread cancelled at any instant
// may be inside malloc or free, holding the allocator's lock; the C
// library's clean-up of the thread then waits for that lock for ever, and
// the scan with it. In quorvane-sane a thread is cancelled only where the C
// library allows it (a read, a write, a sleep: where the reader waits
// anyway): asking for the other kind keeps this one. The backends, loaded
// later, find this pthread_setcanceltype before the C library's.
#include <pthread.h>

#include <cerrno>

extern "C" int pthread_setcanceltype(int type, int* previous) {
    if (previous != nullptr) *previous = PTHREAD_CANCEL_DEFERRED;
    return type == PTHREAD_CANCEL_DEFERRED || type == PTHREAD_CANCEL_ASYNCHRONOUS ? 0 : EINVAL;
}
