import QtQuick
import Sumavel

// An image of the catalogue by name (ImageCatalog), fitted into its box:
//   name      catalogue name (exact; spaces and punctuation included)
//   width, height   optional; without them the picture's own size
//   fit       TintedImage.Contain (default), TintedImage.Fill or TintedImage.Cover
//   color     optional tint: every drawn pixel takes this colour (source-in)
//   alignment default centre
// A name outside the catalogue draws nothing and takes exactly the given
// width and height (no space when neither is given). While a new picture
// loads, the previous one stays visible.
TintedImage {
    id: image

    property string name
    property var color: undefined

    source: ImageCatalog.source(name)
    tint: color === undefined || color === null ? undefined : color
}
