// A harness's hold on the running program, for end-to-end tests only. With
// ZIPAI_TEST_CONTROL naming an abstract local socket, the program connects
// to it once its frame stands, says "hello <user> <chair>", and answers one
// line for each line command (see test_control.cpp): clicks at points of the
// table, the chat text, the hand's phase, the own hand, where the table's
// buttons and counters stand, a picture of the window, closing it. Without
// the variable nothing of it runs. User-interface thread only.
#pragma once
#include <string>

// Connects when the variable asks for it; false when it asks and the
// harness cannot be reached (the program goes on without it).
bool StartTestControlWhenAsked();

// One command line, run at once; the reply line without its newline.
std::string RunTestCommand(const std::string& line);
