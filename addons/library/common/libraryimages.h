// NSLibTemplate::registerImages: makes the library rows' image collection reachable by image name.
#pragma once

namespace NSLibTemplate {

// Registers the collection compiled into this library (library.images) with Qt's resources, once
// per process; afterwards NS_Utilities::loadPixmap finds its images by name. GUI thread.
void registerImages();

} // namespace NSLibTemplate
