/*
 * Joins the first stream of a source to the streaming audio renderer in a topology of two nodes.
 * Each step runs only while those before it succeeded, so the first failure falls through to the
 * end and is returned.
 */
#include "media_foundation_topology.h"

#include <mfapi.h>

HRESULT MakeAudioRendererTopology(IMFMediaSource* source, ComPtr<IMFTopology>& topology)
{
    ComPtr<IMFPresentationDescriptor> descriptor;
    HRESULT hr = source->CreatePresentationDescriptor(descriptor.Receive());
    BOOL selected = FALSE;
    ComPtr<IMFStreamDescriptor> stream;
    if (SUCCEEDED(hr)) {
        hr = descriptor->GetStreamDescriptorByIndex(0, &selected, stream.Receive());
    }
    ComPtr<IMFTopologyNode> sourceNode;
    ComPtr<IMFTopologyNode> outputNode;
    ComPtr<IMFActivate> renderer;
    if (SUCCEEDED(hr)) {
        // From here on the caller's pointer may be set although a later step fails, so callers
        // must go by the result.
        hr = MFCreateTopology(topology.Receive());
    }
    if (SUCCEEDED(hr)) {
        hr = MFCreateTopologyNode(MF_TOPOLOGY_SOURCESTREAM_NODE, sourceNode.Receive());
    }
    if (SUCCEEDED(hr)) {
        hr = sourceNode->SetUnknown(MF_TOPONODE_SOURCE, source);
    }
    if (SUCCEEDED(hr)) {
        hr = sourceNode->SetUnknown(MF_TOPONODE_PRESENTATION_DESCRIPTOR, descriptor.Get());
    }
    if (SUCCEEDED(hr)) {
        hr = sourceNode->SetUnknown(MF_TOPONODE_STREAM_DESCRIPTOR, stream.Get());
    }
    if (SUCCEEDED(hr)) {
        hr = MFCreateAudioRendererActivate(renderer.Receive());
    }
    if (SUCCEEDED(hr)) {
        hr = MFCreateTopologyNode(MF_TOPOLOGY_OUTPUT_NODE, outputNode.Receive());
    }
    if (SUCCEEDED(hr)) {
        // The node gets an activation object, from which the session makes the renderer itself.
        hr = outputNode->SetObject(renderer.Get());
    }
    if (SUCCEEDED(hr)) {
        hr = topology->AddNode(sourceNode.Get());
    }
    if (SUCCEEDED(hr)) {
        hr = topology->AddNode(outputNode.Get());
    }
    if (SUCCEEDED(hr)) {
        // This topology is partial: the session's loader adds any converter needed between the two
        // nodes.
        hr = sourceNode->ConnectOutput(0, outputNode.Get(), 0);
    }
    return hr;
}
