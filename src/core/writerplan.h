#pragma once

#include <vector>

class TreeSnapshot;

// The elements to write, in a plan that can still take children at the end of an element
// written earlier (see writeHiddenNotes), so that the bytes can then be printed in one pass.
struct PlannedItem {
    // The item in the snapshot's items; -1 for the top element, for the root.
    int item;
    bool link;
    int firstChild = -1;
    int lastChild = -1;
    int next = -1;
};

// The plan of the tree below the root: its first element is the top one, for the root, and
// each note is written in full once.
std::vector<PlannedItem> planItems(const TreeSnapshot& tree);
