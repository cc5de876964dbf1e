#pragma once

#include <QString>

class Report;
class TaskModel;
struct TreeRead;

// The reader the program had before the streaming parser: tinyxml2's document, then the tree
// built from it, into the model as TaskModel::readXml reads.
TreeRead legacyReadXml(TaskModel& model, const QString& path, Report* report);

// Reads the file with both readers: what differs between their outcomes, messages, trees (every
// field of every item) and the bytes the writer makes of them; empty when nothing does.
QString readersDiffer(const QString& path);
