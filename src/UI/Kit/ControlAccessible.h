#pragma once

#include <QAccessibleWidget>

class QAbstractButton;
class QLabel;
class QListWidget;

// What a screen reader sees of the stock controls the settings and the tray
// panel are built from, where Qt's own reading falls short on Linux:
// - a button's press, and a checkable one's toggle, is a click, so what a
//   click stores is stored (the kit's switches, the sidebar rows and check
//   boxes answer clicked); an on/off switch reads as a check box;
// - a drop-down is named by its label and gives its choice as its value
//   and text; a choice made through the reader is stored as a click's; its
//   list shows, and holds the focus, only while open; it tells a reader of
//   a new choice only while the keyboard is on it or its list is open;
// - a time of day reads, and is set, as minutes after midnight;
// - a list whose rows are widgets has those rows as its children, each a
//   list item that reads and toggles the on/off button it holds, if any;
// - a section's title reads as a heading;
// - the application's children include its open popups (the tray's panel).
class ControlAccessible
{
public:
    // Installs the factory; once per process, any number of calls, before a
    // screen reader first asks for the application.
    static void install();
    // Makes the list's row widgets its children.
    static void exposeRows(QListWidget *list);
    // Marks a row widget of such a list; a row with a toggle is named by it,
    // is on while it is, and toggles it.
    static void markRow(QWidget *row, QAbstractButton *toggle = nullptr);
    // Marks a button that turns on or off what the switch it holds shows:
    // it reads as that switch, and the switch is no control of its own.
    static void readAsSwitch(QAbstractButton *row, QAbstractButton *toggle);
    // Marks a section's title: it reads as a heading.
    static void markHeading(QLabel *title);
};
