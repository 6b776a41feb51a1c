// What the browser version tells the page that the story ran (vk_story), by
// the numbers the page reads them by: contracts.js hands them to its scripts.
#pragma once

enum class StoryEvent : int {
  COMMAND,    // object, command
  PROCEDURE,  // object, argument block, internal function, held
  ANSWER,     // object, dialog block, answer
};
constexpr int STORY_EVENTS = int(StoryEvent::ANSWER) + 1;
