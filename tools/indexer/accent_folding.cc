#include "accent_folding.h"

namespace kerv {

bool FoldsAccentsByDefault(int stemmingAlgo) {
  // The stemming language numbers: danish 0, dutch 1, english 2, finnish 3,
  // french 4, german 5, hungarian 6, italian 7, norwegian 8, porter 9,
  // portuguese 10, romanian 11, russian 12, spanish 13, swedish 14,
  // turkish 15.
  switch (stemmingAlgo) {
    case 0: case 3: case 6: case 8: case 12: case 14: case 15:
      return false;
    default:
      return true;
  }
}

}  // namespace kerv
