import QtQuick
import Sumavel

// An image of the catalogue by name (ImageCatalog), fitted into its box:
//   name      catalogue name (exact; spaces and punctuation included)
//   width, height   optional; without them the picture's own size
//   fit       TintedImage.Contain (default), TintedImage.Fill or TintedImage.Cover
//   color     optional tint: every drawn pixel takes this colour (source-in)
//   alignment default centre
//   directional  true for a picture that points the reading way (chevrons,
//             arrows): drawn mirrored in right-to-left languages
// Only template pictures (ImageCatalog.isTemplate) take a tint: a coloured
// picture keeps its colours instead of becoming a solid shape.
// A name outside the catalogue draws nothing and takes exactly the given
// width and height (no space when neither is given). While a new picture
// loads, the previous one stays visible.
TintedImage {
    id: image

    property string name
    property var color: undefined
    property bool directional: false
    readonly property bool mirrored: directional && L10n.isRTL

    source: ImageCatalog.source(name)
    tint: color === undefined || color === null || !ImageCatalog.isTemplate(name) ? undefined : color
    transform: Scale { origin.x: image.width / 2; xScale: image.mirrored ? -1 : 1 }
}
