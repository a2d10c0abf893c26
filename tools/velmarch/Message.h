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
