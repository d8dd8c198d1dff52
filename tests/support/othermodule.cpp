// A network module as another version of the program builds it: its entry point turns
// this version down.

#include "translation/networkmodule.h"

extern "C" Q_DECL_EXPORT NetworkModule* tramlex_network_module(const char*)
{
    return nullptr;
}
