/*
 * Builds the report's set of colours from a palette. Backgrounds are settled first, then the text
 * colours are adjusted against them, so a change of a background carries over to its texts.
 */
#include "report/ReportColors.h"

#include "look/ThemeColors.h"

const QColor ReportColors::DesignedLabelBackground(0xF8, 0xF8, 0xF8);
const QColor ReportColors::DesignedCounterBackground(Qt::white);
const QColor ReportColors::DesignedRowLabel(0, 0, 128);

ReportColors ReportColors::forPalette(const QPalette &palette) {
    const QColor base = palette.color(QPalette::Base);
    const QColor text = palette.color(QPalette::Text);
    // Judged by Base and Text, the pair the tree is drawn with, whereas ThemeColors::isDark looks
    // at Window and WindowText.
    const bool dark = ThemeColors::luminance(base) < ThemeColors::luminance(text);
    ReportColors colours;
    if (dark) {
        colours.counterBackground = base;
        // As far from the counters' background as the designed light grey is from white.
        colours.labelBackground = ThemeColors::mixed(base, text, 0.04);
        colours.rowLabelText = ThemeColors::darkEquivalent(DesignedRowLabel);
    } else {
        colours.counterBackground = DesignedCounterBackground;
        colours.labelBackground = DesignedLabelBackground;
        colours.rowLabelText = DesignedRowLabel;
    }
    // Needs the final labelBackground, so it has to stay below both branches.
    colours.rowLabelText = ThemeColors::readable(colours.rowLabelText, colours.labelBackground);
    colours.labelText = ThemeColors::readable(text, colours.labelBackground);
    colours.counterText = ThemeColors::readable(text, colours.counterBackground);
    return colours;
}

QColor ReportColors::selectionBackground(const QPalette &palette, QPalette::ColorGroup group) {
    // Here the background gives way and the text stays: Highlight is moved until HighlightedText
    // can be read on it.
    return ThemeColors::readable(palette.color(group, QPalette::Highlight),
                                 palette.color(group, QPalette::HighlightedText));
}
