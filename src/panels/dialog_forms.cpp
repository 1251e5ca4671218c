/*
 * Defines the dialog hook, whose built-in handler answers 2, Cancel.
 */
#include "panels/dialog_forms.h"

namespace paint {

hook<int(c_gene_form& form, const char* entry)> dialog_answer{[](c_gene_form&, const char*) { return 2; }};

}  // namespace paint
