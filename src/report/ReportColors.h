#pragma once

#include <QColor>
#include <QPalette>

// The report tree's colours for a palette. Under a light palette they are the designed ones: a
// very light grey behind the labels, white behind the counters, navy row labels. Under a dark
// palette the backgrounds come from the palette's base colour and the row labels are a light
// navy. Every text colour reaches at least 4.5:1 against its background.
struct ReportColors {
    static const QColor DesignedLabelBackground;   // #F8F8F8
    static const QColor DesignedCounterBackground; // white
    static const QColor DesignedRowLabel;          // navy, #000080

    static ReportColors forPalette(const QPalette &palette);

    QColor labelBackground;   // column 0
    QColor counterBackground; // columns 1 to 4
    QColor labelText;         // site names, and the row label in the focused row
    QColor rowLabelText;      // the other row labels
    QColor counterText;
    // The selection's background, dark enough (or light enough) for the selection's text.
    static QColor selectionBackground(const QPalette &palette, QPalette::ColorGroup group);
};
