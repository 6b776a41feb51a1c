// What a program does around the game before it starts: reads its command
// line and sets up whoever listens to the text stream. Each program that
// plays with main.cpp brings its own (desktop/, web/).
#pragma once

// -1 to go on and play; else the status to exit with at once.
int start_front_end(int argc, char** argv);
