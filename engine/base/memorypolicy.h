#pragma once
// How a long-running program hands freed pixel memory back to the system.

// Makes every block of a megabyte or more a mapping of its own, returned to the system
// as soon as it is freed. By default the C library raises that threshold to the size
// of each large block freed, after which full-size pictures and their parts come from
// the heaps of the threads that rendered them and stay there when freed: a window that
// opens a 24 MP photo and zooms it to 100 % then holds about 180 MB more than its
// pictures need. Call once at the start of main, before other threads start.
void IEReturnLargeBlocksToSystem();
