/*
 * Keeps only the listener's address, so the listener must outlive its registration.
 */
#include "base/story.h"

const StoryListener* story_listener = nullptr;

void set_story_listener(const StoryListener* listener) { story_listener = listener; }
