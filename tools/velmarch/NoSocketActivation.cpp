// libdbus is linked into the tool, and its code for buses started by socket activation
// asks libsystemd about inherited listening sockets. The tool only ever connects, so it
// never has any; answering here spares every hook loading libsystemd and the six
// libraries behind it.
extern "C" int sd_listen_fds(int)
{
    return 0;
}

extern "C" int sd_is_socket(int, int, int, int)
{
    return 0;
}
