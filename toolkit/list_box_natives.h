// The natives of com.vostel.joe.JoeListBox, the peer of a selection list:
// its cursor row set (with the list's message 37, which keeps the row in
// view and repaints) and read. They trust Java as every peer native does:
// JoeListBox checks the index (-1 or a row) before it calls.
#pragma once

extern "C" {
// private native void nSetSelected(int index)
void Java_com_vostel_joe_JoeListBox_nSetSelected();
// private native int nGetSelected(): the cursor row, -1 for none.
void Java_com_vostel_joe_JoeListBox_nGetSelected();
}
