/*
 * Supplies fixed sentences about saving; RetryText starts with a separator because it follows a
 * fault text.
 */
#include "app/store_texts.h"

namespace vk {

std::string RetryText() { return "；列表仍在内存中，稍后自动再存"; }

std::string WrittenAgainText() { return "保存的列表已重新写入"; }

std::string NotKeptThisRunText() { return "本次不读也不写保存的列表"; }

std::string ReadOnlyThisRunText() { return "已读出保存的列表，但本次的改动不会保存"; }

}  // namespace vk
