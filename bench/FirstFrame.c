/* Launch to first frame: runs a program and prints the milliseconds from
 * its exec to the first damage of the screen that covers at least the given
 * share of it, as the X server reports it.
 *   first-frame SHARE PROGRAM [ARGS...]   (DISPLAY names the server) */
#include <xcb/damage.h>
#include <xcb/xcb.h>

#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

static double seconds(void)
{
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (double) t.tv_sec + (double) t.tv_nsec / 1e9;
}

int main(int argc, char *argv[])
{
    if (argc < 3) {
        fprintf(stderr, "usage: first-frame SHARE PROGRAM [ARGS...]\n");
        return 2;
    }
    const double share = atof(argv[1]);
    xcb_connection_t *c = xcb_connect(NULL, NULL);
    if (xcb_connection_has_error(c)) {
        fprintf(stderr, "first-frame: no X server\n");
        return 1;
    }
    const xcb_query_extension_reply_t *ext = xcb_get_extension_data(c, &xcb_damage_id);
    if (!ext || !ext->present) {
        fprintf(stderr, "first-frame: no DAMAGE extension\n");
        return 1;
    }
    free(xcb_damage_query_version_reply(c, xcb_damage_query_version(c, 1, 1), NULL));
    xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const double area = (double) screen->width_in_pixels * screen->height_in_pixels;
    xcb_damage_damage_t damage = xcb_generate_id(c);
    /* The root's damage takes in every window drawn on it. */
    xcb_damage_create(c, damage, screen->root, XCB_DAMAGE_REPORT_LEVEL_RAW_RECTANGLES);
    xcb_flush(c);
    free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), NULL));
    /* A new damage object reports what the drawable already shows: drop it. */
    for (xcb_generic_event_t *old; (old = xcb_poll_for_event(c));)
        free(old);

    const double start = seconds();
    const pid_t child = fork();
    if (child == 0) {
        execvp(argv[2], argv + 2);
        _exit(127);
    }
    double covered = 0;
    xcb_generic_event_t *event;
    while ((event = xcb_wait_for_event(c))) {
        if ((event->response_type & 0x7f) == ext->first_event + XCB_DAMAGE_NOTIFY) {
            const xcb_damage_notify_event_t *notify = (const xcb_damage_notify_event_t *) event;
            covered += (double) notify->area.width * notify->area.height;
            if (covered >= share * area) {
                printf("%.0f\n", (seconds() - start) * 1000.0);
                fflush(stdout);
                free(event);
                break;
            }
        }
        free(event);
    }
    kill(child, SIGTERM);
    return event ? 0 : 1;
}
