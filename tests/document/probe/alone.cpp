// SPDX-License-Identifier: GPL-3.0-or-later
// Every object of the document library, linked without QtWidgets: this program links only
// while no document code needs a widget.
int main()
{
    return 0;
}
