#pragma once

#include <map>
#include <string>

// One message to the application: the flat text dictionary sent as a{ss}.
using Message = std::map<std::string, std::string>;
