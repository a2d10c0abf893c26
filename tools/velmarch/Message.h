#pragma once

#include <map>
#include <string>

// One message to the application: the flat text dictionary sent as a{ss}.
using Message = std::map<std::string, std::string>;

// What became of one message.
enum class Delivery {
    Answered,      // the application took it
    NoApplication, // the bus is there, the application is not
    NoBus,
    Unanswered, // the application did not answer in time
};

// How long a sender waits for the application's answer.
enum class Wait {
    Briefly,   // a state that a later one replaces: an agent is not held up for it
    ForTheEnd, // a job's last state, which nothing after it would mend
};
