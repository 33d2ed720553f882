// The score board's background picture (340 x 140): a paper board with the
// column heads over the three rows that the pane writes into.
#pragma once
#include <vector>

// PNG bytes of the picture.
std::vector<unsigned char> ScoreBoardArt();
