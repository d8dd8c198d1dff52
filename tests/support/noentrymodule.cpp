// A library that is not the program's network module: it lacks the entry point.

extern "C" __attribute__((visibility("default"))) int tramlex_not_the_network_module()
{
    return 0;
}
