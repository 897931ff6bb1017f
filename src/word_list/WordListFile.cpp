#include "word_list/WordListFile.h"
