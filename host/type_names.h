#pragma once
// The names the main job prints for the classes of the objects it lists.

#include <string>
#include <typeinfo>

namespace plvhost {

// The class as the code names it, without its namespace ("CComboBox" for Zqpf::CComboBox).
std::string ClassNameOf(const std::type_info& type);

} // namespace plvhost
