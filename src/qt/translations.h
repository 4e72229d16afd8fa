// The toolkit's own texts in Japanese: the context menus of the text boxes, the
// standard buttons. The interface is Japanese by design, so they are Japanese whatever
// the locale says.
#pragma once

namespace view {

// Installs the toolkit's Japanese translations (qtbase_ja) on the application, from the
// toolkit's translations folder. False when they are not installed (the texts then stay
// the toolkit's English).
bool loadToolkitTranslations();

}  // namespace view
