#pragma once

// Puts the heap on 2 MiB pages where the kernel gives them on request
// (transparent huge pages in "madvise" mode). A room of creatures spreads
// its state over thousands of 4 KiB pages, more than the TLB holds, so each
// creature's step waits on page-table walks on top of the caches: with 20
// creatures in a room the steps are about a tenth faster on large pages.
// Call first thing in main, before the heap grows. Does nothing without
// glibc's malloc (the sanitizer builds bring their own) or where the kernel
// declines.
void UseLargePagesForTheHeap();
