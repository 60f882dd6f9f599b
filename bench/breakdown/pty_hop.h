// The operating system's share of an exchange's turnaround: one byte across a pty to a
// thread waiting in poll, as the probe model and the link's monitor wait for theirs.
#pragma once

// The median one-way time of a byte bounced back and forth over a pty, in microseconds;
// negative when no pty could be had.
double PtyHop_MedianUs();
